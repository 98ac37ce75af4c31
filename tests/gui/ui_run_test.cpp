// The Qt main loop ends however early the program asks to quit or close: from a command posted
// while the window was being created (run before the loop starts) or from the first paint.
#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QTimer>

#include "ui/qt/qt_application.h"

namespace {

using namespace ui;
using ui::qt::QtApplication;

constexpr int kPosted = 700;

enum class Ask { Quit, Close };

struct RunCase {
    const char* name;
    WindowEventKind from;  // Create: a command posted at Create asks; Paint: the first Paint asks
    Ask ask;
    int expectedCode;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class QtRunEnds : public ::testing::TestWithParam<RunCase> {};

TEST_P(QtRunEnds, WithoutWaitingForTheOperator)
{
    const RunCase& tc = GetParam();
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication app(1, argv);

    // Bounds a loop that would otherwise never end.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool hung = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&hung] {
        hung = true;
        QCoreApplication::exit(-1);
    });
    watchdog.start(5000);

    int closes = 0;
    auto ask = [&tc](MainWindow& w) {
        if (tc.ask == Ask::Quit)
            w.quit(tc.expectedCode);
        else
            w.close();
    };
    auto proc = [&](MainWindow& w, const WindowEvent& e) {
        switch (e.kind) {
        case WindowEventKind::Create:
            if (tc.from == WindowEventKind::Create)
                w.postCommand(kPosted);
            break;
        case WindowEventKind::Command:
            if (e.id == kPosted)
                ask(w);
            break;
        case WindowEventKind::Paint:
            if (tc.from == WindowEventKind::Paint)
                ask(w);
            break;
        case WindowEventKind::Close: ++closes; break;
        default: break;
        }
    };
    MainWindowSetup setup;
    setup.title = "run";
    EXPECT_EQ(app.run(setup, proc), tc.expectedCode);
    EXPECT_FALSE(hung) << "the main loop did not end after the window asked it to";
    EXPECT_EQ(closes, tc.ask == Ask::Close ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtRunEnds,
                         ::testing::Values(RunCase{"QuitFromPostedAtCreate", WindowEventKind::Create, Ask::Quit, 3},
                                           RunCase{"CloseFromPostedAtCreate", WindowEventKind::Create, Ask::Close, 0},
                                           RunCase{"QuitFromFirstPaint", WindowEventKind::Paint, Ask::Quit, 4},
                                           RunCase{"CloseFromFirstPaint", WindowEventKind::Paint, Ask::Close, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
