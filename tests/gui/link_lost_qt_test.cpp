// A link lost under the program on the Qt backend (offscreen), for both link kinds on fakes: the
// search ends on it, the window shows the closed-link title and menus, the communication dialog
// the closed-link look filled with the lost link's settings, and "打开" connects again at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "app/app.h"
#include "mainwin/main_window.h"
#include "mainwin/main_window_rules.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "support/sim_far_end.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_main_window.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;
namespace res = resources;

// Registered with the fake ports and returned by the lookup given to App; both must carry the same
// path for COM1 to reach the fake line.
constexpr const char* kCom1 = "/fake/com1";
// Commands whose enabled state is sampled; the order here is the index order in Look::linkMenus.
constexpr int kLinkCommands[] = {101, 102, 103, 105, 106, 107, 109};

// The click is queued, not made in place: a button that runs a modal dialog would hold the
// operator's timer callback until that dialog ended. With the button as context, the click is
// dropped if the button is destroyed first.
void press(QWidget* dialog, int id)
{
    if (auto* b = dialog->findChild<QAbstractButton*>(QString("ctl%1").arg(id)))
        QTimer::singleShot(0, b, [b] { b->click(); });
    else
        ADD_FAILURE() << "no button " << id;
}

// What the window showed at one moment.
struct Look {
    std::string title;
    std::vector<bool> linkMenus;  // kLinkCommands enabled
};

// A null window, or one of another type, gives an empty Look, whose empty menu list cannot equal
// the full-length lists expected below.
Look lookOf(ui::MainWindow* w)
{
    auto* q = dynamic_cast<ui::qt::QtMainWindow*>(w);
    Look l;
    if (!q)
        return l;
    l.title = q->windowTitle().toStdString();
    for (int c : kLinkCommands)
        l.linkMenus.push_back(q->menuAction(c)->isEnabled());
    return l;
}

// The parameter is true for the gateway link and false for the serial line.
class LinkLostQt : public ::testing::TestWithParam<bool> {};

TEST_P(LinkLostQt, ClosedLookAfterTheLossAndOpenReconnects)
{
    const bool gateway = GetParam();
    const fs::path dir = fs::temp_directory_path() / (std::string("rxq-gui-lost-") + (gateway ? "gw" : "com"));
    fs::create_directories(dir);
    // COM1 at 9600, or the gateway 192.168.1.120:10001 at 9600 as its last discovery found it.
    const unsigned char settings[12] = {1, 2, static_cast<unsigned char>(gateway ? 4 : 0), 0, 192, 168, 1, 120,
                                        0x11, 0x27, 2, 0};
    // The temporary stream closes at the end of the statement, so the file is complete before App
    // is built. The port is stored low byte first: 0x11, 0x27 is 0x2711, or 10001.
    std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(settings), 12);

    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication qt(1, argv);
    platform::VirtualClock clock;
    auto bus = support::simulatedBus("demo");
    platform::FakeSerialLine line{clock, &bus->farEnd, false};
    platform::FakeSerialPorts ports;
    ports.add(kCom1, line);
    platform::FakeTcpNet tcp{clock};
    platform::BusGatewayFarEnd gatewayEnd{bus->farEnd, 9600};
    tcp.listen({192, 168, 1, 120}, 10001, &gatewayEnd);
    platform::FakeUdpNet udp{clock};
    App app(qt.desktop(), AppPlatform{clock, ports, tcp, udp,
                                      [](std::string_view v) -> std::optional<std::string> {
                                          if (v == "RXQ5300_COM1")
                                              return std::string(kCom1);
                                          return std::nullopt;
                                      },
                                      dir.string()});

    // Each timer tick acts on at most one step, and only when the expected dialog is on top or
    // gone. The step moves on before the button is pressed, so a later tick that still sees the
    // same dialog does not press again.
    enum class Step { Open, Lose, LostMessage, Closed, Reopen, Reopened, Done };
    Step step = Step::Open;
    ui::MainWindow* window = nullptr;
    std::vector<std::string> messages;
    Look lostLook, reopenedLook;
    std::string host, port;
    bool hostEnabled = false, portsEnabled = false;

    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            messages.push_back(box->text().toStdString());
            // Only the box after Start moves the flow on. In the gateway run, connect reports also
            // appear during Lose and Reopened; they are recorded and dismissed with the step
            // unchanged.
            if (step == Step::LostMessage)
                step = Step::Closed;
            box->escapeButton()->click();
            return;
        }
        auto* dialog = dynamic_cast<ui::qt::QtDialog*>(top);
        const int id = dialog ? dialog->templateId() : 0;
        if (step == Step::Open && id == res::kCommDialog) {
            step = Step::Lose;
            press(dialog, res::kCommOpen);
        } else if (step == Step::Lose && id == res::kSearchDialog) {
            // The link goes before Start is pressed, so the search fails at its very first
            // address; that is why the expected message names 00H.
            if (gateway)
                tcp.lastConnection()->inject({clock.nowMs(), {}, true});  // the gateway hangs up
            else
                line.vanish();  // the converter pulled out
            step = Step::LostMessage;
            press(dialog, res::kSearchStart);
        } else if (step == Step::Closed && !dialog) {
            // Taken once no modal dialog is left, so it shows the main window after the search has
            // ended.
            lostLook = lookOf(window);
            step = Step::Reopen;
            window->postCommand(res::kCmdCommSettings);
        } else if (step == Step::Reopen && id == res::kCommDialog) {
            // Read before Open is pressed, while the dialog still shows what it was filled with.
            host = dialog->text(res::kCommHost);
            port = dialog->text(res::kCommTcpPort);
            hostEnabled = dialog->widget(res::kCommHost)->isEnabled();
            portsEnabled = dialog->widget(res::kCommFirstPort)->isEnabled();
            // Must come before Open, or the serial run would find its line still missing. The
            // gateway run does not use this line, and its fake listener was never removed.
            line.reappear();
            step = Step::Reopened;
            press(dialog, res::kCommOpen);
        } else if (step == Step::Reopened && id == res::kSearchDialog) {
            // The search dialog coming up again marks the reconnect, so the title and menus are
            // sampled here.
            reopenedLook = lookOf(window);
            step = Step::Done;
            QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });  // its close box
        } else if (step == Step::Done && !dialog) {
            window->postCommand(res::kCmdExit);
        }
    });
    operatorTimer.start(20);
    // The limit runs in real time, independent of the virtual clock. _Exit ends the process at
    // once, without unwinding modal loops that may be stuck.
    QTimer::singleShot(std::chrono::minutes(2), [] {
        std::fprintf(stderr, "the lost-link flow did not finish in two minutes\n");
        std::_Exit(1);
    });

    // The program's own handler runs first; the test then keeps the window for the timer's later
    // steps and opens the communication dialog.
    auto proc = [&](ui::MainWindow& w, const ui::WindowEvent& e) {
        mainWindowProc(app, w, e);
        if (e.kind == ui::WindowEventKind::Create) {
            window = &w;
            w.postCommand(res::kCmdCommSettings);
        }
    };
    EXPECT_EQ(qt.run(mainWindowSetup(), proc), 0);
    operatorTimer.stop();

    EXPECT_EQ(step, Step::Done);
    const std::string linkName = gateway ? "网关 192.168.1.120:10001" : "COM1 (/fake/com1)";
    const std::string connected = "Domain Name/IP = 192.168.1.120 < 192.168.1.120 >  \n已连接, 按<确认>键继续! ";
    std::vector<std::string> expected{"通讯连接 " + linkName + " 已断开，请检查连接后重新打开通讯!\n搜索在地址 00H 处中止，已找到的模块予以保留。"};
    // The gateway run reports each successful connect, so its order is connected, lost, connected;
    // the serial run shows the loss alone.
    if (gateway) {
        expected.insert(expected.begin(), connected);
        expected.push_back(connected);
    }
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(lostLook.title, kWindowTitle);
    EXPECT_EQ(lostLook.linkMenus, std::vector<bool>(std::size(kLinkCommands), false));
    // Expected for both kinds, since the settings file holds this address and port in the serial
    // run too; only which fields are enabled differs.
    EXPECT_EQ(host, "192.168.1.120");
    EXPECT_EQ(port, "10001");
    EXPECT_EQ(hostEnabled, gateway);
    EXPECT_EQ(portsEnabled, !gateway);
    EXPECT_EQ(reopenedLook.title, std::string(kWindowTitle) + (gateway ? "  NET-RW,Baud9600 [RXQxxxNET]" : "  COM1,Baud9600 [RXQxxx]"));
    EXPECT_EQ(reopenedLook.linkMenus, std::vector<bool>(std::size(kLinkCommands), true));
    // The serial run counts two opens, the first and the one after the loss.
    if (gateway)
        EXPECT_EQ(tcp.lastConnection()->port, 10001);
    else
        EXPECT_EQ(ports.opened().size(), 2u);
    // Reached even when an expectation above fails, because EXPECT does not leave the test.
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LinkLostQt, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Gateway" : "Serial"; });

}  // namespace
}  // namespace rxq
