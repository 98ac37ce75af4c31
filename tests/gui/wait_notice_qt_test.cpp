// The Qt backend during a long wait on its one thread: the window keeps painting and the notice
// shows, timer ticks wait for the end; the progress bar control and the client-area hints.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <QLabel>
#include <QProgressBar>

#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_main_window.h"

namespace {

using namespace ui;

// Posted from Create and handled as a Command, so the wait starts inside a handler the main loop
// dispatches, not during window creation.
constexpr int kWaitCommand = 500;

TEST(QtWaitNotice, KeepsTheWindowPaintedAndHoldsTimers)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    qt::QtApplication app(1, argv);
    int paints = 0;
    // Stays -1 if the command never runs, which fails the checks after the loop instead of passing
    // as a count of zero.
    int paintsDuringWait = -1;
    int ticks = 0;
    int ticksDuringWait = -1;
    std::string notice;
    MainWindowSetup setup;
    setup.title = "wait";
    auto proc = [&](MainWindow& w, const WindowEvent& e) {
        switch (e.kind) {
        case WindowEventKind::Create: w.postCommand(kWaitCommand); break;
        case WindowEventKind::Paint: ++paints; break;
        case WindowEventKind::Timer: ++ticks; break;
        case WindowEventKind::Command: {
            if (e.id != kWaitCommand)
                break;
            // Started before the wait so that ticks can fall due while the handler still holds the
            // thread.
            w.setTimer(1, 5);
            // Paints up to here are subtracted later, so the window's first paint cannot pass for
            // one made during the wait.
            const int paintsBefore = paints;
            const int ticksBefore = ticks;
            {
                // The inner block sets the notice's lifetime: its destructor hides the label,
                // which the check after the block relies on.
                WaitNotice wait(app);
                w.invalidate();  // the window system asks for a repaint meanwhile
                for (int i = 0; i < 10; ++i) {
                    // Counts down from 10 to 1 (i = 9 gives 10 - 9).
                    wait.show("正在连接, 还剩 " + std::to_string(10 - i) + " 秒");
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                wait.show("正在连接, 还剩 1 秒");
                notice = app.waitNotice()->text().toStdString();
                EXPECT_TRUE(app.waitNotice()->isVisible());
                // Both differences are taken before the block closes, leaving out whatever runs
                // once the wait is over.
                paintsDuringWait = paints - paintsBefore;
                ticksDuringWait = ticks - ticksBefore;
            }
            EXPECT_FALSE(app.waitNotice()->isVisible());
            w.killTimer(1);
            w.quit(0);
            break;
        }
        default: break;
        }
    };
    EXPECT_EQ(app.run(setup, proc), 0);
    EXPECT_EQ(notice, "正在连接, 还剩 1 秒");
    EXPECT_GE(paintsDuringWait, 1) << "the window painted while the wait ran";
    EXPECT_EQ(ticksDuringWait, 0) << "no handler runs in the middle of another's wait";
}

TEST(QtDialogControls, ProgressBarAndClientHints)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    qt::QtApplication app(1, argv);
    DialogTemplate t{.id = 1009, .caption = "搜索模块...", .width = 180, .height = 112, .controls = {}};
    t.add(304, ControlKind::ProgressBar, "", {12, 82, 168, 90});
    // -1 differs from both expected numbers, so an Init that never came shows up below.
    int value = -1;
    int maximum = -1;
    app.runModal(t, [&](Dialog& d, const Event& e) {
        if (e.kind != EventKind::Init)
            return;
        // Position 128 of 256 must reach the Qt bar unscaled.
        d.setProgress(304, 128, 256);
        auto* bar = qobject_cast<QProgressBar*>(dynamic_cast<qt::QtDialog&>(d).widget(304));
        ASSERT_NE(bar, nullptr);
        value = bar->value();
        maximum = bar->maximum();
        // Ending from Init lets runModal return without an operator.
        d.end(0);
    });
    EXPECT_EQ(value, 128);
    EXPECT_EQ(maximum, 256);

    MainWindowSetup setup;
    setup.title = "hints";
    std::string onIcon, beside;
    app.run(setup, [&](MainWindow& w, const WindowEvent& e) {
        if (e.kind != WindowEventKind::Create)
            return;
        // The right and bottom edges are exclusive: 20 to 53 covers pixels 20 to 52.
        w.setToolTips({{{20, 20, 53, 53}, "地址: 01H"}});
        auto& q = dynamic_cast<qt::QtMainWindow&>(w);
        onIcon = q.toolTipAt({52, 52}).toStdString();
        // y = 30 lies within the rectangle, so only x = 53, one past the last column, makes this a
        // miss.
        beside = q.toolTipAt({53, 30}).toStdString();
        w.quit(0);
    });
    EXPECT_EQ(onIcon, "地址: 01H");
    EXPECT_EQ(beside, "");
}

}  // namespace
