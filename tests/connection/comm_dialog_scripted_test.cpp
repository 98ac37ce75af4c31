// The communication settings dialog played by a scripted operator: its two looks, opening and
// closing a serial link, a port that cannot be opened, the gateway connect and its report, and
// what "退     出" keeps.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/comm_dialog.h"
#include "connection/open_error_text.h"
#include "connection/gateway_table.h"
#include "link/serial_port.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "resources/comm_dialog_1008.h"
#include "support/sim_far_end.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::Answer;
using ui::Icon;
using ui::testing::ScriptedDialog;

// The controls that are enabled only while the network converter is chosen; both looks of the
// dialog are checked against this list.
constexpr int kGatewayIds[] = {902, 903, 904, 905, 900, 901, 908, 909};

// A dialog with everything around it faked: serial ports, network, clock and desktop. A test sets
// up settings and state, queues the operator's steps on desktop, then calls run() and looks at
// what changed. Members are built in the order declared, so the clock and the simulated bus must
// stand before the lines and nets that take them.
struct CommRig {
    CommRig()
    {
        ports.add("/fake/com1", line);
        ports.add("/fake/com2", line2);
        // The third port exists but refuses to open. A fourth is not added at all, which gives the
        // tests a missing device.
        ports.deny("/fake/com3", platform::SerialOpenError::PermissionDenied,
                   "/fake/com3: permission denied (join the dialout group)");
        link.env = [](std::string_view name) -> std::optional<std::string> {
            const std::string n(name);
            // The prefix is 11 characters long, so "RXQ5300_COM2" leaves "2" and names
            // "/fake/com2".
            if (n.rfind("RXQ5300_COM", 0) == 0)
                return "/fake/com" + n.substr(11);
            return std::nullopt;
        };
        link.hooks.updateTitle = [this] { ++titleUpdates; };
        link.hooks.updateMenus = [this] { ++menuUpdates; };
        state.gatewayHostText = "192.168.0.7";
        // The listening address is also what "gw.plant" resolves to, so the gateway can be reached
        // by name or by number.
        tcp.listen({192, 168, 1, 120}, 10001, &gatewayEnd);
        tcp.addHost("gw.plant", {192, 168, 1, 120});
    }

    // The queued steps are played inside this call, so the script has to be complete, down to the
    // step that ends the dialog, before it.
    int run() { return runCommDialog(gateway, link); }
    // Gives the dialog's controls as they were last, for checks after run() has returned.
    const ScriptedDialog& dialog() const { return desktop.lastDialog(res::kCommDialog); }

    std::unique_ptr<support::SimulatedBus> sim = support::simulatedBus("demo");
    platform::VirtualClock clock;
    platform::FakeSerialLine line{clock, &sim->farEnd, false};
    platform::FakeSerialLine line2{clock, &sim->farEnd, false};
    platform::FakeSerialPorts ports;
    platform::BusGatewayFarEnd gatewayEnd{sim->farEnd, 9600};
    platform::FakeTcpNet tcp{clock};
    platform::FakeUdpNet udp{clock};
    ui::testing::ScriptedDesktop desktop{clock};
    LinkSettings settings;
    LinkState state;
    GatewayTable gateways;
    // The contexts work on the rig's own settings and state, which is why a test can change them
    // before run() and read the results from them afterwards.
    LinkContext link{settings, state, clock, ports, &tcp};
    GatewayDialogContext gateway{desktop, clock, udp, gateways, settings, state};
    int titleUpdates = 0;
    int menuUpdates = 0;
};

// One converter with a gateway rate index and the text the dialog should show for that rate.
struct LookCase {
    const char* name;
    ConverterKind kind;
    int gatewayBaudIndex;
    const char* gatewayBaud;
};

// Test lists show the case's name, not its bytes.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class CommDialogClosedLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(CommDialogClosedLook, ShowsTheSettingsAndEnablesByConverter)
{
    const LookCase& c = GetParam();
    CommRig rig;
    // The values differ from one another, so a control filled from the wrong setting shows up.
    rig.settings.converterKind = c.kind;
    rig.settings.comPort = 6;
    rig.settings.baudIndex = 3;
    rig.settings.gatewayPort = 4001;
    rig.settings.gatewayBaudIndex = static_cast<uint8_t>(c.gatewayBaudIndex);
    rig.desktop.click(res::kCommExit);
    EXPECT_EQ(rig.run(), kCommEndedByExit);

    const ScriptedDialog& d = rig.dialog();
    const bool net = c.kind == ConverterKind::NetTo485;
    // The port buttons run from 1255 for port 1, so port 6 is the button at i = 5. The network
    // converter disables them but leaves the mark in place.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d.isChecked(1255 + i), i == 5) << i;
        EXPECT_EQ(d.isEnabled(1255 + i), !net) << i;
    }
    EXPECT_EQ(d.isEnabled(906), !net);
    // The rate buttons count from 0, so index 3 is button 1266. They stay enabled with either kind
    // of converter.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d.isChecked(1263 + i), i == 3) << i;
        EXPECT_TRUE(d.isEnabled(1263 + i)) << i;
    }
    for (int id : kGatewayIds)
        EXPECT_EQ(d.isEnabled(id), net) << id;
    EXPECT_EQ(d.lines(800), (std::vector<std::string>{"RXQ7310(232<->485)", "RXQ7330(USB<->485)", "RXQ7340(COM<->485)",
                                                       "RXQ7320(232<->PLM)", "RXQ7340(NET<->485)"}));
    // The list's order follows the values of ConverterKind, so the selection is the enum value
    // itself.
    EXPECT_EQ(d.control(800).selection, static_cast<int>(c.kind));
    EXPECT_EQ(d.text(900), "192.168.0.7");
    EXPECT_EQ(d.text(901), "4001");
    EXPECT_EQ(d.text(908), c.gatewayBaud);
    EXPECT_EQ(rig.titleUpdates, 1);
    EXPECT_EQ(rig.menuUpdates, 1);
}

// Index 5 lies past the known gateway rates and shows "OUT!" in place of a number. The last
// argument names each case after its name field.
INSTANTIATE_TEST_SUITE_P(Kinds, CommDialogClosedLook,
                         ::testing::Values(LookCase{"Serial", ConverterKind::UsbTo485, 2, "9600"},
                                           LookCase{"Gateway", ConverterKind::NetTo485, 4, "38400"},
                                           LookCase{"GatewayRateOutOfRange", ConverterKind::NetTo485, 5, "OUT!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommDialog, OpenLinkLookHasOnlyTheButtonsAndOpenKeepsTheLink)
{
    CommRig rig;
    // The link is opened before the dialog, which then has to come up in its other look.
    ASSERT_EQ(openSerialLink(rig.link), 1);
    rig.desktop.click(res::kCommOpen);
    EXPECT_EQ(rig.run(), kCommEndedByOpen);

    const ScriptedDialog& d = rig.dialog();
    // These thirteen ids are the eight port buttons and the five rate buttons.
    for (int id = 1255; id <= 1267; ++id) {
        EXPECT_FALSE(d.isEnabled(id)) << id;
        EXPECT_FALSE(d.isChecked(id)) << id;
    }
    for (int id : kGatewayIds)
        EXPECT_FALSE(d.isEnabled(id)) << id;
    EXPECT_FALSE(d.isEnabled(800));
    EXPECT_TRUE(d.lines(800).empty());
    EXPECT_EQ(d.text(900), "");
    EXPECT_EQ(d.text(908), "");
    for (int id : {214, 215, 216})
        EXPECT_TRUE(d.isEnabled(id)) << id;
    EXPECT_TRUE(rig.state.linkOpen);
    // Still the one opening from before the dialog: Open on an open link does not open the port
    // again.
    EXPECT_EQ(rig.ports.opened().size(), 1u);
}

TEST(CommDialog, OpensTheChosenPortAndTestsForAnEcho)
{
    CommRig rig;
    // A leftover value that the echo test has to overwrite; starting from 0 would prove nothing.
    rig.state.replyOffset = 5;
    // Button 1256 is the second port and 1267 is rate index 4, which the line reports as 38400.
    rig.desktop.click(1256).click(1267).click(res::kCommOpen);
    EXPECT_EQ(rig.run(), kCommEndedByOpen);
    EXPECT_TRUE(rig.state.linkOpen);
    EXPECT_EQ(rig.settings.comPort, 2);
    EXPECT_EQ(rig.settings.baudIndex, 4);
    EXPECT_EQ(rig.ports.opened(), (std::vector<std::string>{"/fake/com2"}));
    EXPECT_EQ(rig.line2.baud(), 38400);
    EXPECT_FALSE(rig.line2.writes().empty());  // the echo test
    EXPECT_EQ(rig.state.replyOffset, 0);       // the demo converter sends no echo
}

TEST(CommDialog, PortThatCannotBeOpenedKeepsTheDialog)
{
    struct Case {
        int radio;
        std::string detail;
    } cases[] = {{1257, "\r\n没有权限打开设备 /fake/com3 (请把当前用户加入设备所属的组, 通常是 dialout, 然后重新登录)."},
                 {1258, "\r\n设备 /fake/com4 不存在 (转换器没有接上, 或串口号选错)."}};  // COM3 refused, COM4 missing
    // Each case gets a fresh rig, so the first failure leaves nothing behind for the second.
    for (const auto& c : cases) {
        CommRig rig;
        // After the warning the script expects the same dialog again and has to leave it by Exit,
        // since the failed opening did not end it.
        rig.desktop.click(c.radio)
            .click(res::kCommOpen)
            .expectMessage("端口不存在或出现错误或正在使用，请重新设置!", "错误提示", Icon::Warning)
            .onScreen(res::kCommDialog)
            .click(res::kCommExit);
        EXPECT_EQ(rig.run(), kCommEndedByExit) << c.radio;
        EXPECT_FALSE(rig.state.linkOpen);
        // The script names only the general warning; the part about the device is looked for in
        // the recorded message.
        EXPECT_NE(rig.desktop.messages().at(0).box.text.find(c.detail), std::string::npos) << c.radio;
    }
}

TEST(CommDialogEntries, OpenErrorsInChineseWithTheDevice)
{
    using platform::SerialOpenError;
    // The system's own text is passed in for every kind of error but comes back only for Other;
    // the named errors build their text from the device.
    const std::string sys = "/dev/ttyS1: Input/output error";
    EXPECT_EQ(openErrorText(SerialOpenError::NotFound, "/dev/ttyS1", sys), "设备 /dev/ttyS1 不存在 (转换器没有接上, 或串口号选错).");
    EXPECT_EQ(openErrorText(SerialOpenError::PermissionDenied, "/dev/ttyUSB0", sys),
              "没有权限打开设备 /dev/ttyUSB0 (请把当前用户加入设备所属的组, 通常是 dialout, 然后重新登录).");
    EXPECT_EQ(openErrorText(SerialOpenError::Busy, "/dev/ttyS1", sys), "设备 /dev/ttyS1 正被其他程序使用.");
    EXPECT_EQ(openErrorText(SerialOpenError::NotSerial, "/dev/null", sys), "/dev/null 不是串口设备.");
    EXPECT_EQ(openErrorText(SerialOpenError::Other, "/dev/ttyS1", sys), sys);
}

TEST(CommDialog, ExitKeepsAConverterChangeAndDropsAPortChange)
{
    CommRig rig;
    // Button 1259 picks port 5, which Exit must drop: the setting is still 1 at the end.
    rig.desktop.click(1259)
        .chooseItem(800, 4)
        .inspect([](ScriptedDialog& d) {
            // Item 4 is the network converter. The controls change over as soon as it is chosen,
            // without a button being pressed, and change back with item 3.
            EXPECT_TRUE(d.isEnabled(900));
            EXPECT_FALSE(d.isEnabled(1255));
        })
        .chooseItem(800, 3)
        .inspect([](ScriptedDialog& d) {
            EXPECT_FALSE(d.isEnabled(900));
            EXPECT_TRUE(d.isEnabled(1255));
        })
        .click(res::kCommExit);
    EXPECT_EQ(rig.run(), kCommEndedByExit);
    EXPECT_EQ(rig.settings.converterKind, ConverterKind::Rs232ToPlm);
    EXPECT_EQ(rig.settings.comPort, 1);
}

TEST(CommDialog, EachPortButtonNamesItsDeviceForTheChosenConverter)
{
    CommRig rig;
    // Replaces the rig's lookup: only the first port has a device of its own, so the others show
    // the default names for the converter.
    rig.link.env = [](std::string_view name) -> std::optional<std::string> {
        if (name == "RXQ5300_COM1")
            return "/tmp/rxqsim-pty";
        return std::nullopt;
    };
    struct Step {
        int converter;  // -1: as the dialog opens
        const char* com2;
        const char* com8;
    };
    // Default device names count from 0, so the second port is ttyS1 and the eighth ttyS7.
    // Converter 1 is the USB one and moves them to ttyUSB.
    const Step steps[] = {
        {-1, "/dev/ttyS1", "/dev/ttyS7"},
        {1, "/dev/ttyUSB1", "/dev/ttyUSB7"},
        {3, "/dev/ttyS1", "/dev/ttyS7"},
    };
    for (const Step& step : steps) {
        if (step.converter >= 0)
            rig.desktop.chooseItem(res::kCommConverter, step.converter);
        // The lambda runs later, inside run(), so it takes its own copy of the step.
        rig.desktop.inspect([step](ScriptedDialog& d) {
            // The device set for the first port holds whichever converter is chosen.
            EXPECT_EQ(d.toolTip(res::kCommFirstPort), "/tmp/rxqsim-pty") << step.converter;
            EXPECT_EQ(d.toolTip(res::kCommFirstPort + 1), step.com2) << step.converter;
            EXPECT_EQ(d.toolTip(res::kCommFirstPort + 7), step.com8) << step.converter;
        });
    }
    rig.desktop.click(res::kCommExit);
    EXPECT_EQ(rig.run(), kCommEndedByExit);
}

TEST(CommDialog, CloseReturnsToTheClosedLookInPlace)
{
    CommRig again;
    ASSERT_EQ(openSerialLink(again.link), 1);
    // Close does not end the dialog: the next step finds it in the closed look, filled from the
    // settings, with port 1 and rate index 2 marked.
    again.desktop.click(res::kCommClose)
        .inspect([](ScriptedDialog& d) {
            EXPECT_TRUE(d.isEnabled(1255));
            EXPECT_TRUE(d.isChecked(1255));
            EXPECT_TRUE(d.isChecked(1265));
            EXPECT_EQ(d.lines(800).size(), 5u);
        })
        .closeBox();
    // Closing the box by its frame ends the dialog with the same result as Exit.
    EXPECT_EQ(again.run(), kCommEndedByExit);
    EXPECT_FALSE(again.state.linkOpen);
    EXPECT_FALSE(again.ports.isOpen("/fake/com1"));
}

TEST(CommDialog, GatewayConnectReportsHostAndResolvedAddress)
{
    struct Case {
        const char* host;
        const char* port;
        bool opens;
        std::string report;
    } cases[] = {
        {"gw.plant", "10001", true, "Domain Name/IP = gw.plant < 192.168.1.120 >  \r\n已连接, 按<确认>键继续! "},
        {"nowhere", "10001", false,
         "Domain Name/IP = nowhere < 192.168.0.7 >  \r\n端口不存在或出现错误，请检查网络设置!\r\n 或运行<搜索IP参数...>"},
        {"192.168.1.120", "99999", false,
         "Domain Name/IP = 192.168.1.120 < 192.168.1.120 >  \r\n端口不存在或出现错误，请检查网络设置!\r\n 或运行<搜索IP参数...>"},
    };
    for (const auto& c : cases) {
        CommRig rig;
        rig.settings.converterKind = ConverterKind::NetTo485;
        rig.desktop.type(900, c.host).type(901, c.port).click(res::kCommOpen).expectMessage(
            c.report, c.opens ? "系统提示" : "错误提示", Icon::Warning);
        // A failed connect keeps the dialog up, so the script needs a further step to end it; a
        // successful one ends it by itself.
        if (!c.opens)
            rig.desktop.onScreen(res::kCommDialog).click(res::kCommExit);
        EXPECT_EQ(rig.run(), c.opens ? kCommEndedByOpen : kCommEndedByExit) << c.host;
        EXPECT_EQ(rig.desktop.messages().at(0).box.text, c.report) << c.host;
        EXPECT_EQ(rig.state.linkOpen, c.opens) << c.host;
        // Each wait cursor shown during the connect has been taken back, after success and failure
        // alike.
        EXPECT_EQ(rig.desktop.waitCursorDepth(), 0);
    }
}

// A gateway address that drops connection attempts: the connect gives up at its bound, exactly, with
// the wait shown and counting down all along, and the failure says how long it waited.
TEST(CommDialog, GatewayThatNeverAnswersIsGivenUpAtTheBound)
{
    CommRig rig;
    rig.settings.converterKind = ConverterKind::NetTo485;
    // Attempts to this address get neither a connection nor a refusal, so only the time bound can
    // end them.
    rig.tcp.dropAttempts({192, 168, 1, 99}, 10001);
    int64_t startedAt = -1;
    // The start is taken from the virtual clock inside the dialog. Typing and clicking must not
    // move that clock, or the exact comparison below would fail.
    rig.desktop.inspect([&](ScriptedDialog&) { startedAt = rig.clock.nowMs(); })
        .type(900, "192.168.1.99")
        .type(901, "10001")
        .click(res::kCommOpen)
        .expectMessage("端口不存在或出现错误，请检查网络设置!\r\n 或运行<搜索IP参数...>\r\n(5 秒内没有应答, 连接已放弃)",
                       "错误提示", Icon::Warning)
        .inspect([&](ScriptedDialog&) {
            EXPECT_EQ(rig.clock.nowMs() - startedAt, platform::kConnectBoundMs);
            // By the time the message is answered the wait notice must already be gone.
            EXPECT_FALSE(rig.desktop.waitShown());
        })
        .onScreen(res::kCommDialog)
        .click(res::kCommExit);
    EXPECT_EQ(rig.run(), kCommEndedByExit);
    EXPECT_FALSE(rig.state.linkOpen);
    EXPECT_TRUE(rig.tcp.lastConnectTimedOut());
    const auto& notices = rig.desktop.waitNotices();
    // Each whole second from 5 down to 1 must appear in at least one notice; others may lie
    // between them.
    for (int left = 5; left >= 1; --left)
        EXPECT_NE(std::find(notices.begin(), notices.end(),
                            "正在连接 192.168.1.99:10001, 请稍候...\r\n(最多等待 5 秒, 还剩 " + std::to_string(left) + " 秒)"),
                  notices.end())
            << left;
    // Fifty notices within five seconds means one every 100 ms or less on average.
    EXPECT_GE(notices.size(), 50u) << "the windows are kept painted all along, not once";
    EXPECT_EQ(rig.desktop.waitCursorDepth(), 0);
}

TEST(CommDialog, GatewayAtAnotherRateIsAskedAboutAndNotOpened)
{
    CommRig rig;
    rig.settings.converterKind = ConverterKind::NetTo485;
    // A rate index outside the known ones brings up the question; the scripted answer No has to
    // stop the opening.
    rig.settings.gatewayBaudIndex = 5;
    rig.desktop.click(res::kCommOpen)
        .expectMessage("RXQ734X波特率与设定的5583模块波特率不同!", "系统提示", Icon::Warning, Answer::No)
        .onScreen(res::kCommDialog)
        .click(res::kCommExit);
    EXPECT_EQ(rig.run(), kCommEndedByExit);
    EXPECT_FALSE(rig.state.linkOpen);
    // No connection object exists, so the question came before any connect and not after one.
    EXPECT_EQ(rig.tcp.lastConnection(), nullptr);
}

TEST(CommDialogEntries, PortAndHostBoxes)
{
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // "80x" is 80. Text without a number and values above 65535 give 0.
    struct Case {
        const char* text;
        uint16_t port;
    } ports[] = {{"10001", 10001}, {" 502", 502}, {"80x", 80}, {"", 0}, {"abc", 0}, {"65535", 65535}, {"65536", 0}};
    for (const auto& c : ports)
        EXPECT_EQ(parsePortEntry(c.text), c.port) << c.text;

    // The limit is 48 bytes, not characters.
    EXPECT_EQ(clipHostEntry(std::string(60, 'a')), std::string(48, 'a'));
    const std::string wide = std::string(47, 'a') + "网关";  // a 3-byte character across the limit
    // Cutting at byte 48 would keep one of the character's three bytes, so the whole character
    // goes and 47 bytes remain.
    EXPECT_EQ(clipHostEntry(wide), std::string(47, 'a'));
}

}  // namespace
}  // namespace rxq
