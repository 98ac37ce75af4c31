// The whole program on the Qt backend against a running rxqsim: COM1 is the simulator's pty, the
// operator opens the link, starts the search, and the map shows every module of the demo bus.
// Skipped when rxqsim has not been built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "app/app.h"
#include "mainwin/main_window.h"
#include "mainwin/module_map.h"
#include "platform/clock.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "platform/posix_serial.h"
#include "resources/comm_dialog_1008.h"
#include "resources/icons.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "support/sim_process.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;
namespace res = resources;

// Plays a whole session between the program and a simulator process, then compares the canvas with
// the expected icons and labels. The simulator gets a pty path in a temporary directory, and App's
// variable lookup answers RXQ5300_COM1 with the same path, which joins the two. The window
// procedure posts the communication command on Create; a polling timer presses the open and start
// buttons in the dialogs that follow. When the search command has been handled, the map is checked
// and the exit command is posted. Paths come from an environment variable, or from the current
// directory when it is unset.
fs::path fromEnv(const char* variable, const char* relative)
{
    const char* dir = std::getenv(variable);
    return fs::path(dir ? dir : ".") / relative;
}

TEST(MainWindowAgainstRxqsim, MapShowsTheDemoBusAfterASearchOverThePty)
{
    if (!fs::exists(support::SimProcess::defaultProgram()))
        GTEST_SKIP() << "rxqsim is not built";
    // The process id keeps runs at the same time out of each other's directory and pty.
    const fs::path dir = fs::temp_directory_path() / ("rxq-gui-sim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path pty = dir / "com1";
    // Settings for COM1 at the demo bus's 9600 baud, so start-up shows no notice.
    const unsigned char settings[12] = {1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
    std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(settings), 12);
    support::SimProcess sim({.args = {"-s", fromEnv("RXQ_SOURCE_DIR", "sim/scenarios/demo.json"), "--pty", pty}});
    ASSERT_TRUE(sim.ready()) << sim.error();

    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication qt(1, argv);
    // The serial side needs real time because the simulator is a separate process. The network
    // fakes take no part in the session, so a virtual clock does for them.
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    platform::VirtualClock netClock;
    platform::FakeTcpNet tcp(netClock);
    platform::FakeUdpNet udp(netClock);
    const std::string ptyPath = pty.string();
    App app(qt.desktop(), AppPlatform{clock, ports, tcp, udp,
                                      [&](std::string_view v) -> std::optional<std::string> {
                                          if (v == "RXQ5300_COM1")
                                              return ptyPath;
                                          return std::nullopt;
                                      },
                                      dir.string()});

    // The operator: opens COM1, starts the search.
    std::vector<int> pressed;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* d = dynamic_cast<ui::qt::QtDialog*>(top)) {
            // The communication dialog gets its open button pressed; another template dialog is
            // taken to be the search.
            const int id = d->templateId() == res::kCommDialog ? res::kCommOpen : res::kSearchStart;
            if (std::find(pressed.begin(), pressed.end(), id) == pressed.end()) {
                // Recorded before the click, because the click may run a nested event loop in
                // which this timer fires again. The record then stops a second press of the same
                // button.
                pressed.push_back(id);
                qobject_cast<QAbstractButton*>(d->widget(id))->click();
            }
        }
    });
    operatorTimer.start(50);
    // Against a hang (an unexpected message box, a search that never ends): a generous limit.
    QTimer::singleShot(std::chrono::minutes(5), [&] {
        std::fprintf(stderr, "the program did not finish in five minutes\n");
        // _Exit runs no destructors, so the simulator has to be ended by hand or it would stay
        // behind.
        sim.terminate();
        std::_Exit(1);
    });

    bool searched = false;
    // In slot order, as the search should fill the table: 13 modules in slots 0 to 12.
    const std::vector<int> models{5586, 5584, 5585, 5784, 5786, 6183, 6184, 6243, 6245, 6281, 5884, 5886, 5583};
    auto proc = [&](ui::MainWindow& w, const ui::WindowEvent& e) {
        // The program goes first, so for the search command the checks below see the map after the
        // search has returned.
        mainWindowProc(app, w, e);
        if (e.kind == ui::WindowEventKind::Create)
            w.postCommand(res::kCmdCommSettings);
        if (e.kind == ui::WindowEventKind::Command && e.id == res::kCmdSearch) {
            searched = true;
            ui::Canvas& c = w.canvas();
            for (size_t i = 0; i < models.size(); ++i) {
                const ui::Image icon = res::moduleIcon(mapIconId(models[i], i == 0));
                const ui::Point at = cellOrigin(static_cast<int>(i));
                // The icon's centre pixel is packed as red, green, blue from bit 16 down: 0x008000
                // would give {0, 128, 0}.
                const uint32_t px = icon.at(16, 16);
                EXPECT_EQ(c.pixel(at.x + 16, at.y + 16), (ui::Color{uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)})) << i;
                // Counts pixels of the exact label colour in a 30 by 16 box, red for slot 0 and
                // black for the others. Asking for more than 5 keeps the check independent of the
                // font's precise shapes.
                int ink = 0;
                const ui::Point l = labelOrigin(static_cast<int>(i));
                for (int y = l.y; y < l.y + 16; ++y)
                    for (int x = l.x; x < l.x + 30; ++x)
                        ink += c.pixel(x, y) == (i == 0 ? ui::kRed : ui::kBlack);
                EXPECT_GT(ink, 5) << "label of slot " << i;
            }
            // Slot 13 is the first one past the table, so its cell must still be background.
            EXPECT_EQ(c.pixel(cellOrigin(13).x + 16, cellOrigin(13).y + 16), ui::kWhite);
            w.postCommand(res::kCmdExit);
        }
    };
    EXPECT_EQ(qt.run(mainWindowSetup(), proc), 0);
    operatorTimer.stop();
    EXPECT_TRUE(searched);
    EXPECT_EQ(app.modules.moduleCount, static_cast<int>(models.size()));
    // Also proves the order: the link was opened before the search was started.
    EXPECT_EQ(pressed, (std::vector<int>{res::kCommOpen, res::kSearchStart}));
    EXPECT_TRUE(fs::exists(dir / "rxqcfg.cfg"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
