// The gateway flow on the Qt backend against a running rxqsim: its gateway on a loopback address of
// the test's own, reached over the real TCP and UDP layers with discovery held to that address.
// The operator picks the gateway kind, lets "搜索 IP 参数..." fill the communication dialog from the
// gateway's row, opens, answers the connect report, searches until the two modules are found, and
// the map shows them. Skipped when rxqsim has not been built or the address cannot be bound.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include "app/app.h"
#include "connection/comm_dialog.h"
#include "mainwin/main_window.h"
#include "mainwin/module_map.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/posix_tcp.h"
#include "platform/posix_udp.h"
#include "resources/comm_dialog_1008.h"
#include "resources/gateway_dialogs.h"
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
namespace sel = gateway_select_ids;

struct Module {
    uint8_t address;
    int model;
};
constexpr Module kModules[] = {{0x01, 5586}, {0x02, 5584}};

// The gateway at the bus's 9600 baud; it reports the address and port it serves on.
constexpr const char* kScenario = R"({"description": "Two modules behind a gateway for the Qt gateway flow.",
  "seed": 1, "baud": 9600, "gateway": {"mac": "00:20:4A:53:00:01", "baud": 9600},
  "modules": [{"address": "0x01", "model": 5586, "type": "0x80", "workMode": "search",
               "channels": [{"units": [{"family": "0x28", "temperature": 25.0}]}]},
              {"address": "0x02", "model": 5584, "type": "0x82",
               "channels": [{"units": [{"family": "0x28", "temperature": 26.0}]}]}]})";

// Whether a UDP socket can be bound on address (first octet high).
bool canBind(uint32_t address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A control of the dialog on top, found as the operator's tools find it: by its object name.
template <class Widget>
Widget* control(QWidget* dialog, int id)
{
    return dialog->findChild<Widget*>(QString("ctl%1").arg(id));
}

// The click comes from a fresh event, not from the operator's timer: a button that runs a dialog
// of its own holds its handler for as long as that dialog is up, and the timer must go on.
void press(QWidget* dialog, int id)
{
    if (auto* b = control<QAbstractButton>(dialog, id))
        QTimer::singleShot(0, b, [b] { b->click(); });
    else
        ADD_FAILURE() << "no button " << id;
}

std::string lineText(QWidget* dialog, int id)
{
    auto* e = control<QLineEdit>(dialog, id);
    return e ? e->text().toStdString() : "<no edit " + std::to_string(id) + ">";
}

// What the operator saw on the way, checked once the window has closed.
struct Seen {
    std::vector<std::string> gatewayRows;
    std::string host, tcpPort, gatewayBaud;
    bool connectReport = false;
    std::vector<std::string> otherMessages;
    bool mapChecked = false;
};

TEST(GatewayFlowQt, DiscoverTakeOpenAndSearchThroughTheGateway)
{
    if (!fs::exists(support::SimProcess::defaultProgram()))
        GTEST_SKIP() << "rxqsim is not built";
    // An address of the loopback network of this test's own, so parallel runs do not meet.
    const int tag = static_cast<int>(::getpid());
    const uint8_t c = static_cast<uint8_t>(tag % 250 + 1), d = static_cast<uint8_t>(tag / 250 % 250 + 2);
    const uint32_t address = (127u << 24) | (66u << 16) | (uint32_t(c) << 8) | d;
    const std::string dotted = "127.66." + std::to_string(c) + "." + std::to_string(d);
    if (!canBind(address))
        GTEST_SKIP() << "cannot bind the loopback address " << dotted;

    const fs::path dir = fs::temp_directory_path() / ("rxq-gui-gateway-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Settings for COM1 at 9600 baud with the serial converter, so start-up shows no notice.
    const unsigned char settings[12] = {1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
    std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(settings), 12);
    std::ofstream(dir / "scenario.json") << kScenario;
    support::SimProcess sim(
        {.args = {"-s", (dir / "scenario.json").string(), "--udp", dotted, "--tcp", dotted + ":0"}});
    ASSERT_TRUE(sim.ready()) << sim.error();
    const uint16_t port = sim.port("tcp");
    ASSERT_NE(port, 0) << sim.output();

    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication qt(1, argv);
    platform::RealClock clock;
    platform::FakeSerialPorts ports;  // the serial side stays unused: no host device is touched
    platform::PosixTcpNet tcp;
    platform::PosixUdpNet posixUdp;
    platform::FixedInterfacesUdpNet udp(posixUdp, {{address, 0xFFFFFFFF, "lo"}});
    App app(qt.desktop(), AppPlatform{clock, ports, tcp, udp, {}, dir.string()});

    const QString connectReport = QString::fromStdString("Domain Name/IP = " + dotted + " < " + dotted + " >  \n" +
                                                         "已连接, 按<确认>键继续! ");
    enum class Step { PickKind, TakeRow, Open, Start, Stop, Done };
    Step step = Step::PickKind;
    Seen seen;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            if (step == Step::Start && box->text() == connectReport && !seen.connectReport) {
                seen.connectReport = true;
                box->button(QMessageBox::Ok)->click();
            } else {
                seen.otherMessages.push_back(box->text().toStdString());
                box->escapeButton()->click();
            }
            return;
        }
        auto* dialog = dynamic_cast<ui::qt::QtDialog*>(top);
        if (!dialog)
            return;
        const int id = dialog->templateId();
        if (step == Step::PickKind && id == res::kCommDialog) {
            auto* kinds = control<QComboBox>(dialog, res::kCommConverter);
            ASSERT_NE(kinds, nullptr);
            const int net = kinds->findText("RXQ7340(NET<->485)");
            ASSERT_GE(net, 0);
            kinds->setCurrentIndex(net);
            Q_EMIT kinds->activated(net);  // as a choice of the operator's
            step = Step::TakeRow;
            press(dialog, res::kCommSearchGateways);
        } else if (step == Step::TakeRow && id == kGatewaySelectDialogId) {
            if (auto* list = control<QListWidget>(dialog, sel::kList))
                for (int i = 0; i < list->count(); ++i)
                    seen.gatewayRows.push_back(list->item(i)->text().toStdString());
            step = Step::Open;
            press(dialog, sel::kTake);
        } else if (step == Step::Open && id == res::kCommDialog) {
            seen.host = lineText(dialog, res::kCommHost);
            seen.tcpPort = lineText(dialog, res::kCommTcpPort);
            seen.gatewayBaud = lineText(dialog, res::kCommGatewayBaud);
            step = Step::Start;
            press(dialog, res::kCommOpen);
        } else if (step == Step::Start && id == res::kSearchDialog && seen.connectReport) {
            step = Step::Stop;
            press(dialog, res::kSearchStart);
        } else if (step == Step::Stop && id == res::kSearchDialog) {
            // Stop once every module is found and the probe has moved past the last, so that its
            // parameters are complete and no retry question comes.
            const long probed = std::strtol(dialog->text(res::kSearchAddress).c_str(), nullptr, 16);
            if (app.modules.moduleCount == static_cast<int>(std::size(kModules)) &&
                probed >= std::end(kModules)[-1].address + 2) {
                step = Step::Done;
                press(dialog, res::kSearchStop);
            }
        }
    });
    operatorTimer.start(50);
    // Against a hang (an unexpected dialog, a search that never ends): a generous limit.
    QTimer::singleShot(std::chrono::minutes(3), [&] {
        std::fprintf(stderr, "the gateway flow did not finish in three minutes\n");
        sim.terminate();
        std::_Exit(1);
    });

    auto proc = [&](ui::MainWindow& w, const ui::WindowEvent& e) {
        mainWindowProc(app, w, e);
        if (e.kind == ui::WindowEventKind::Create)
            w.postCommand(res::kCmdCommSettings);
        if (e.kind == ui::WindowEventKind::Command && e.id == res::kCmdSearch) {
            seen.mapChecked = true;
            ui::Canvas& canvas = w.canvas();
            for (size_t i = 0; i < std::size(kModules); ++i) {
                const int slot = static_cast<int>(i);
                const ui::Image icon = res::moduleIcon(mapIconId(kModules[i].model, i == 0));
                const ui::Point at = cellOrigin(slot);
                const uint32_t px = icon.at(16, 16);
                EXPECT_EQ(canvas.pixel(at.x + 16, at.y + 16), (ui::Color{uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)}))
                    << slot;
                int ink = 0;
                const ui::Point l = labelOrigin(slot);
                for (int y = l.y; y < l.y + 16; ++y)
                    for (int x = l.x; x < l.x + 30; ++x)
                        ink += canvas.pixel(x, y) == (i == 0 ? ui::kRed : ui::kBlack);
                EXPECT_GT(ink, 5) << "label of slot " << slot;
            }
            const ui::Point next = cellOrigin(static_cast<int>(std::size(kModules)));
            EXPECT_EQ(canvas.pixel(next.x + 16, next.y + 16), ui::kWhite);
            w.postCommand(res::kCmdExit);
        }
    };
    EXPECT_EQ(qt.run(mainWindowSetup(), proc), 0);
    operatorTimer.stop();

    char portText[8];
    std::snprintf(portText, sizeof portText, "%5d", port);
    EXPECT_EQ(seen.gatewayRows,
              std::vector<std::string>{" 0-" + dotted + "<" + dotted + ">   -" + portText + "- 9600 <00204A-530001>"});
    EXPECT_EQ(seen.host, dotted);
    EXPECT_EQ(seen.tcpPort, std::to_string(port));
    EXPECT_EQ(seen.gatewayBaud, "9600");
    EXPECT_TRUE(seen.connectReport);
    EXPECT_EQ(seen.otherMessages, std::vector<std::string>{});
    EXPECT_TRUE(seen.mapChecked);
    EXPECT_EQ(step, Step::Done);
    ASSERT_EQ(app.modules.moduleCount, static_cast<int>(std::size(kModules)));
    for (size_t i = 0; i < std::size(kModules); ++i)
        EXPECT_EQ(app.modules.slots[i].address, kModules[i].address) << i;
    // The gateway taken is what the next start finds.
    std::ifstream in(dir / "rxqcfg.cfg", std::ios::binary);
    const std::vector<uint8_t> saved{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(saved, (std::vector<uint8_t>{1, 2, 4, 0, 127, 66, c, d, uint8_t(port), uint8_t(port >> 8), 2, 0}));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
