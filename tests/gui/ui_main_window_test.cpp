// The main window of the Qt backend: title, menu, canvas, posted commands and closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>

#include "resources/icons.h"
#include "resources/menu_1004.h"
#include "resources/menu_ids.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_main_window.h"

namespace {

using namespace ui;
using ui::qt::QtApplication;
using ui::qt::QtMainWindow;
namespace res = rxq::resources;

// Runs the Qt main window with a procedure of the test's own and follows one pass through its
// events. Create starts a timer, Paint draws a few shapes, and the timer event reads the window
// and canvas back before it posts a command. That command closes the window, and the close event
// quits with the code run() returns. Each stage from the timer on writes to a log, so the final
// comparison proves the order as well as the arrival of the events.
TEST(QtMainWindow, OpensWithTitleMenuAndDrawnCanvas)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication app(1, argv);

    MainWindowSetup setup;
    setup.title = "RXQ5300 WIN9x/XP  V2.89  2010.09.03";
    setup.menu = res::mainMenu();
    setup.icon = res::classIcon();
    const Color green{0, 128, 0};
    std::vector<std::string> log;
    auto proc = [&](MainWindow& w, const WindowEvent& e) {
        auto& q = dynamic_cast<QtMainWindow&>(w);
        switch (e.kind) {
        case WindowEventKind::Create:
            w.enableMenu(res::kCmdSearch, false);
            // Delays the checks until the window has been painted; during Create the canvas would
            // not yet hold the shapes.
            w.setTimer(1, 20);
            break;
        case WindowEventKind::Paint:
            // The background comes first, since filling it later would cover the shapes.
            w.canvas().fillRect(w.clientRect(), kWhite);
            // The right and bottom edges are exclusive: (10, 10) is border, (15, 15) is filling
            // and (20, 20) is still background.
            w.canvas().rectangle({10, 10, 20, 20}, kBlack, green);
            w.canvas().line(30, 5, 40, 5, kRed);
            w.canvas().drawImage(100, 100, res::moduleIcon(126));
            w.canvas().text(100, 140, "05H", kRed);
            break;
        case WindowEventKind::Timer: {
            w.killTimer(1);
            log.push_back("timer");
            EXPECT_EQ(w.title(), setup.title);
            EXPECT_EQ(q.frameGeometry().size(), QSize(800, 600));  // the outer size, frame included
            ASSERT_NE(q.menuAction(res::kCmdExit), nullptr);
            EXPECT_EQ(q.menuAction(res::kCmdExit)->text().toStdString(), "退出(e&xit)");
            EXPECT_EQ(q.menuAction(res::kCmdDigitalIo)->text().toStdString(), "开入开出( I&O)");
            EXPECT_FALSE(w.isMenuEnabled(res::kCmdSearch));
            EXPECT_TRUE(w.isMenuEnabled(res::kCmdCommSettings));
            Canvas& c = w.canvas();
            EXPECT_EQ(c.pixel(10, 10), kBlack);
            EXPECT_EQ(c.pixel(15, 15), green);
            EXPECT_EQ(c.pixel(20, 20), kWhite);
            EXPECT_EQ(c.pixel(39, 5), kRed);
            EXPECT_EQ(c.pixel(40, 5), kWhite) << "the last pixel of a line is not drawn";
            const uint32_t icon = res::moduleIcon(126).at(16, 16);
            // The image was drawn at (100, 100), so its pixel (16, 16) lands on (116, 116). Its
            // packed value is split into red, green and blue.
            EXPECT_EQ(c.pixel(116, 116), (Color{uint8_t(icon >> 16), uint8_t(icon >> 8), uint8_t(icon)}));
            int red = 0;
            for (int y = 140; y < 160; ++y)
                for (int x = 100; x < 130; ++x)
                    red += c.pixel(x, y) == kRed;
            EXPECT_GT(red, 5) << "the label is drawn";
            // What the window shows is the canvas.
            const QImage shown = q.centralWidget()->grab().toImage();
            EXPECT_EQ(QColor(shown.pixel(15, 15)), QColor(0, 128, 0));
            // The command is queued, not run at once, which is why "posted" stands before "command
            // 555" in the log.
            w.postCommand(555);
            log.push_back("posted");
            break;
        }
        case WindowEventKind::Command:
            log.push_back("command " + std::to_string(e.id));
            if (e.id == 555)
                w.close();
            break;
        case WindowEventKind::Close:
            log.push_back("close");
            // Closing only raises this event; the procedure decides to quit, and 7 is a value that
            // an ordinary exit would not produce by chance.
            w.quit(7);
            break;
        default: break;
        }
    };
    EXPECT_EQ(app.run(setup, proc), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "posted", "command 555", "close"}));
}

}  // namespace
