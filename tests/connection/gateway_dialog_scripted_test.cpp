// The gateway IP dialogs and the gateway actions of the communication dialog, played by a
// scripted operator against gateways on the in-memory UDP network, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "connection/comm_gateway_actions.h"
#include "connection/gateway_discovery.h"
#include "connection/long_waits.h"
#include "connection/gateway_messages.h"
#include "connection/gateway_select_dialog.h"
#include "platform/fake_udp.h"
#include "resources/gateway_dialogs.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

namespace sel = gateway_select_ids;
namespace adr = gateway_address_ids;
using platform::BaudAnswer;
using platform::FakeGateway;
using ui::Answer;
using ui::Icon;

// Packs the address with its first part in the top byte: ip(192, 168, 1, 5) is 0xC0A80105. The
// parts are cast before the shift because 192 << 24 does not fit a signed int.
constexpr uint32_t ip(int a, int b, int c, int d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

constexpr uint32_t kLocal = ip(192, 168, 1, 5);
constexpr uint32_t kMask24 = ip(255, 255, 255, 0);
// The captions of the message boxes, "system notice" and "error notice". They are part of what a
// scripted message expects, so they have to match the dialogs' text exactly.
constexpr const char* kNotice = "系统提示";
constexpr const char* kError = "错误提示";

// The list shows this in two groups: mac(0x56) appears there as 0012AB-34CD56.
std::array<uint8_t, 6> mac(uint8_t last) { return {0x00, 0x12, 0xAB, 0x34, 0xCD, last}; }

// One computer on 192.168.1.5/24 (besides loopback) with its gateways, desktop and link records.
struct World {
    // The clock's callback captures this, and the context is tied to the members beside it, so a
    // World has to stay where it was built. The callback notes on each move whether the wait
    // cursor and a wait notice were up, which endedWithRestartWait reads afterwards.
    World()
    {
        net.interfaces = std::vector<platform::Ipv4Interface>{{ip(127, 0, 0, 1), ip(255, 0, 0, 0), "lo"},
                                                               {kLocal, kMask24, "eth0"}};
        clock.onAdvance([this](int64_t now) {
            advances.push_back({now, desktop.waitCursorDepth(), desktop.waitShown()});
        });
    }

    // 192.168.1.120, port 10001, 9600 baud.
    FakeGateway& addStaticGateway(BaudAnswer baudAnswer = BaudAnswer::Accept)
    {
        FakeGateway g = FakeGateway::make(ip(192, 168, 1, 120), ip(192, 168, 1, 120), 10001, 2, mac(0x56));
        g.baudAnswer = baudAnswer;
        // Hands back the gateway held by the network, not the local copy, so a test can see later
        // what the dialogs did to it.
        return net.gateway(net.addGateway(g));
    }

    // 192.168.7.50 at 19200, set up for another subnet but on this computer's link.
    FakeGateway& addGatewayOutsideTheSubnet()
    {
        FakeGateway g = FakeGateway::make(ip(192, 168, 7, 50), ip(192, 168, 7, 50), 10001, 1, mac(0x77));
        g.linkBroadcast = ip(192, 168, 1, 255);
        return net.gateway(net.addGateway(g));
    }

    // Whether the last thing the clock did was a 9-second wait under the wait cursor.
    bool endedWithRestartWait() const
    {
        // The clock's last moves: the restart wait in steps, its notice up and counting down, all
        // under the wait cursor.
        size_t first = advances.size();
        // Walks back over the unbroken run of moves at the end that had both the notice and the
        // wait cursor up. Afterwards first is the index where that run begins.
        while (first > 0 && advances[first - 1].notice && advances[first - 1].cursorDepth > 0)
            --first;
        // At 0 there is no earlier move to measure the start from; at the full size the last move
        // was not part of a wait. Neither counts as a restart wait.
        if (first == 0 || first == advances.size())
            return false;
        const auto& notices = desktop.waitNotices();
        const auto shown = [&](int leftMs) {
            return std::find(notices.begin(), notices.end(), timeLeftText(kGatewayRestartingText, leftMs)) != notices.end();
        };
        // A move records the time after it, so the wait began at the time of the move before the
        // run. If that one ended at 200, the last has to be at 9200. The notice must also have
        // shown both 9 seconds and 1 second left, and be down again by now.
        return advances.back().at - advances[first - 1].at == kGatewayRestartWaitMs && shown(9000) && shown(1000) &&
               !desktop.waitShown();
    }

    // Declared first because the network, the desktop and the context are built with it, and
    // members are constructed in the order they are declared.
    platform::VirtualClock clock;
    platform::FakeUdpNet net{clock};
    ui::testing::ScriptedDesktop desktop{clock};
    GatewayTable table;
    LinkSettings settings;
    LinkState state;
    // The dialogs work on the records above through this, so a test sets up w.settings or w.state
    // before a call and reads the outcome there after it.
    GatewayDialogContext context{desktop, clock, net, table, settings, state};
    struct Advance {
        int64_t at;       // time after the move
        int cursorDepth;  // wait cursor depth meanwhile
        bool notice;      // a wait notice was up
    };
    std::vector<Advance> advances;  // every move of the clock
};

TEST(GatewaySelectDialog, ListsTheGatewaysFoundAndTakesTheChosenRow)
{
    World w;
    w.addStaticGateway();
    // The zero as second address makes this gateway a dynamic one, shown as "D-" in its row, and
    // baud code 5 shows as "OUT".
    w.net.addGateway(FakeGateway::make(ip(192, 168, 1, 33), 0, 4001, 5, mac(0x21)));  // dynamic, baud out of range
    // The operator's steps are queued before the search is started, because the dialog runs from
    // opening to closing within that one call.
    w.desktop.onScreen(kGatewaySelectDialogId)
        .inspect([](ui::testing::ScriptedDialog& d) {
            EXPECT_EQ(d.caption(), "IP参数选择:");
            EXPECT_EQ(d.lines(sel::kList),
                      (std::vector<std::string>{" 0-192.168.1.120<192.168.1.5>   -10001- 9600 <0012AB-34CD56>",
                                                " 1-192.168.1.33<192.168.1.5> D- 4001- OUT <0012AB-34CD21>"}));
            EXPECT_EQ(d.listSelection(sel::kList), 0);
            // The loopback interface is in the network's list as well, but it is left out of the
            // addresses and masks shown.
            EXPECT_EQ(d.text(sel::kLocalAddresses), "192.168.1.5--");
            EXPECT_EQ(d.text(sel::kLocalMasks), "255.255.255.0--");
        })
        .chooseLine(sel::kList, 1)
        .click(sel::kTake);

    // Discovery comes first and fills the table, then the selection dialog opens on it. The
    // scripted choice of row 1 decides what reaches the state and the settings.
    searchGatewayParameters(w.context);

    w.desktop.requireScriptDone();
    EXPECT_TRUE(w.desktop.messages().empty());
    EXPECT_EQ(w.desktop.lastDialog(kGatewaySelectDialogId).result(), 0);
    EXPECT_EQ(w.table.selectedGateway, 1);
    EXPECT_EQ(w.state.gatewayHostText, "192.168.1.33");
    EXPECT_EQ(w.state.currentGatewayAddress, (Ipv4{192, 168, 1, 33}));
    EXPECT_EQ(w.settings.gatewayPort, 4001);
    // The out-of-range index is taken over as it is, not replaced by a default.
    EXPECT_EQ(w.settings.gatewayBaudIndex, 5);
    EXPECT_EQ(w.net.openSockets(), 0);
    // The depth is back at zero while pushes were counted, so the cursor was shown during the
    // search and every push was undone.
    EXPECT_EQ(w.desktop.waitCursorDepth(), 0);
    EXPECT_GT(w.desktop.waitCursorPushes(), 0);
}

TEST(GatewaySelectDialog, AFailedDiscoveryLeavesTheListEmptyAndTheSettingsAlone)
{
    struct Case {
        const char* what;
        void (*breakIt)(platform::FakeUdpNet&);
        std::string_view message;
        const char* caption;
        Icon icon;
    };
    // The first two fail on this computer and get an error box; in the third the network works but
    // no gateway is there, which gets a notice without an icon.
    const Case cases[] = {
        {"no socket", [](platform::FakeUdpNet& n) { n.failOpen = true; }, "网络操作出现错误, 请检查网络是否打开!", kError,
         Icon::Warning},
        {"no interface list", [](platform::FakeUdpNet& n) { n.interfaces.reset(); }, "本机网络操作出现错误, 请检查网络是否打开!",
         kError, Icon::Warning},
        {"nobody answers", [](platform::FakeUdpNet&) {}, "未发现RXQ734X模块或网络操作出现错误1 !", kNotice, Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        c.breakIt(w.net);
        w.state.gatewayHostText = "10.0.0.7";
        // The failure is reported before the dialog opens with an empty list. Setting an address
        // still asks for confirmation, then reports that the parameters cannot be read and returns
        // to the selection. Taking with no row to take closes the dialog without a further
        // message.
        w.desktop.expectMessage(std::string(c.message), c.caption, c.icon)
            .onScreen(kGatewaySelectDialogId)
            .inspect([](ui::testing::ScriptedDialog& d) { EXPECT_EQ(d.listCount(sel::kList), 0); })
            .click(sel::kSetAddress)
            .expectMessage(std::string("确定要修改RXQ734X模块的IP地址?"), kNotice, Icon::Warning, Answer::Yes)
            .expectMessage(std::string("734X模块IP参数读取错误!"), kError, Icon::Warning)
            .onScreen(kGatewaySelectDialogId)
            .click(sel::kTake);

        runGatewaySelectDialog(w.context);

        w.desktop.requireScriptDone();
        EXPECT_EQ(w.state.gatewayHostText, "10.0.0.7");
        EXPECT_EQ(w.settings.gatewayPort, kDefaultGatewayPort);
        EXPECT_EQ(w.net.openSockets(), 0);
        EXPECT_EQ(w.desktop.waitCursorDepth(), 0);
    }
}

// A gateway that answers the identify query but not the configuration query gets a row with no
// address, port or baud rate; taking it would overwrite the link settings with zeros.
TEST(GatewaySelectDialog, ARowNoConfigurationFilledIsNotTaken)
{
    World w;
    w.addStaticGateway();
    // Row 1 is this gateway and row 0 the good one. The row is listed, which the count of 2 below
    // shows, but taking it leaves the host text, port and baud index as they were and the
    // selection at 0.
    FakeGateway mute = FakeGateway::make(ip(192, 168, 1, 121), ip(192, 168, 1, 121), 4001, 0, mac(0x99));
    mute.answersConfig = false;
    w.net.addGateway(mute);
    w.state.gatewayHostText = "10.0.0.7";
    w.desktop.onScreen(kGatewaySelectDialogId).chooseLine(sel::kList, 1).click(sel::kTake);

    runGatewaySelectDialog(w.context);

    w.desktop.requireScriptDone();
    EXPECT_EQ(w.desktop.lastDialog(kGatewaySelectDialogId).lines(sel::kList).size(), 2u);
    EXPECT_EQ(w.state.gatewayHostText, "10.0.0.7");
    EXPECT_EQ(w.settings.gatewayPort, kDefaultGatewayPort);
    EXPECT_EQ(w.settings.gatewayBaudIndex, kDefaultBaudIndex);
    EXPECT_EQ(w.table.selectedGateway, 0);
}

TEST(GatewaySelectDialog, OffersToMoveAGatewayFromOutsideTheSubnet)
{
    struct Case {
        const char* what;
        Answer answer;
        bool sendsFail;
        std::string_view outcome;  // empty: no further message
        const char* caption;
        std::optional<uint32_t> movedTo;
    };
    // The address written on "yes" lies in the computer's subnet. With sending disabled the answer
    // is the same, but the gateway is never reached and keeps its address.
    const Case cases[] = {
        {"yes", Answer::Yes, false, "RXQ734X IP修改完毕!\r\n请等待8-10秒后重新运行<搜索IP参数...>", kNotice, ip(192, 168, 1, 100)},
        {"no", Answer::No, false, {}, nullptr, std::nullopt},
        {"yes, but nothing can be sent", Answer::Yes, true, "IP 修改出现错误，请检查网络设置!", kError, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        FakeGateway& far = w.addGatewayOutsideTheSubnet();
        int64_t takenAt = 0;
        // Sending is broken from inside the open dialog because the discovery before it has to
        // send to find the gateway at all. The time is taken here too, so the discovery's own
        // waiting is not counted.
        w.desktop.onScreen(kGatewaySelectDialogId)
            .inspect([&](ui::testing::ScriptedDialog&) {
                w.net.failSends = c.sendsFail;
                takenAt = w.clock.nowMs();
            })
            .click(sel::kTake)
            .expectMessage(std::string("IP地址与本机地址不在同一个子网中,是否修改IP地址?"), kError, Icon::Warning, c.answer);
        if (!c.outcome.empty()) w.desktop.expectMessage(std::string(c.outcome), c.caption, Icon::Warning);

        runGatewaySelectDialog(w.context);

        w.desktop.requireScriptDone();
        EXPECT_EQ(far.addressSetTo, c.movedTo);
        // The row as listed is taken; the new address shows with the next discovery.
        EXPECT_EQ(w.state.gatewayHostText, "192.168.7.50");
        // The settings count baud rates differently from the gateway: 19200 is index 3 here and
        // code 1 in the gateway built above.
        EXPECT_EQ(w.settings.gatewayBaudIndex, 3);
        // Only a move that was sent is followed by the wait for the restart; declining or failing
        // to send costs no time on the clock.
        EXPECT_EQ(w.clock.nowMs() - takenAt, c.movedTo ? kGatewayRestartWaitMs : 0);
        EXPECT_EQ(w.endedWithRestartWait(), c.movedTo.has_value());
        EXPECT_EQ(w.net.openSockets(), 0);
    }
}

TEST(GatewayAddressDialog, RefusesUntilAFreeAddressIsTyped)
{
    World w;
    FakeGateway& gateway = w.addStaticGateway();
    w.net.addArpDevice(ip(192, 168, 1, 77), 150);
    // Queues one round of the address dialog: type an address, accept it, read the error, and find
    // the focus back in the address field with the dialog still open. Nothing is played until the
    // dialog runs, so the calls below only add to the script in order.
    const auto refused = [&](const char* typed, const char* message) {
        w.desktop.onScreen(kGatewayAddressDialogId)
            .type(adr::kAddress, typed)
            .click(adr::kAccept)
            .expectMessage(message, kError, Icon::Warning)
            .inspect([](ui::testing::ScriptedDialog& d) { EXPECT_EQ(d.focus(), adr::kAddress); });
    };
    w.desktop.onScreen(kGatewaySelectDialogId)
        .click(sel::kSetAddress)
        .expectMessage(std::string("确定要修改RXQ734X模块的IP地址?"), kNotice, Icon::Warning, Answer::Yes)
        .onScreen(kGatewayAddressDialogId)
        .inspect([](ui::testing::ScriptedDialog& d) {
            EXPECT_EQ(d.caption(), "IP设定");
            EXPECT_EQ(d.text(adr::kAddress), "192.168.1.120");
            EXPECT_EQ(d.focus(), adr::kAddress);
        });
    refused("255.255.255.255", "IP地址输入错误,请重新输入!");
    refused("192.168.1.255", "IP地址为本局域网广播地址,请重新输入!");
    refused("192.168.2.9", "此IP地址不在本子网内! 请请重新输入!");
    refused("192.168.1.77", "此IP地址已被局域网上其他设备使用，请重新输入!");
    w.desktop.onScreen(kGatewayAddressDialogId)
        .type(adr::kAddress, "192.168.1.78")
        .click(adr::kAccept)
        .expectMessage(std::string("IP参数修改完毕! 请等待8-10秒..."), kNotice, Icon::Warning);

    runGatewaySelectDialog(w.context);

    w.desktop.requireScriptDone();
    EXPECT_EQ(w.desktop.lastDialog(kGatewayAddressDialogId).result(), 1);
    // The first three addresses were refused without a probe, so only the last two were looked for
    // on the network: 77, which is in use, and 78, which is free.
    EXPECT_EQ(w.net.arpProvoked(), (std::vector<uint32_t>{ip(192, 168, 1, 77), ip(192, 168, 1, 78)}));
    EXPECT_EQ(gateway.addressSetTo, ip(192, 168, 1, 78));
    // A set address goes into the listed row and the host text at once, with no new discovery in
    // between.
    EXPECT_EQ(w.table.rows[0].ipAddress, ip(192, 168, 1, 78));
    EXPECT_EQ(w.state.gatewayHostText, "192.168.1.78");
    EXPECT_TRUE(w.endedWithRestartWait());
    EXPECT_EQ(w.desktop.waitCursorDepth(), 0);
    EXPECT_EQ(w.net.openSockets(), 0);
}

TEST(GatewayAddressDialog, LeftOrFailedChangesNothing)
{
    World w;
    FakeGateway& gateway = w.addStaticGateway();
    // Three attempts in one run: the question declined, the address dialog left after typing, and
    // an accepted address that cannot be sent. Each returns to the selection dialog, which is
    // closed in the end without taking a row.
    w.desktop.onScreen(kGatewaySelectDialogId)
        .click(sel::kSetAddress)
        .expectMessage(std::string("确定要修改RXQ734X模块的IP地址?"), kNotice, Icon::Warning, Answer::No)
        .onScreen(kGatewaySelectDialogId)
        .click(sel::kSetAddress)
        .expectMessage(std::string("确定要修改RXQ734X模块的IP地址?"), kNotice, Icon::Warning, Answer::Yes)
        .onScreen(kGatewayAddressDialogId)
        .type(adr::kAddress, "192.168.1.90")
        .click(adr::kLeave)
        .onScreen(kGatewaySelectDialogId)
        // The gateway's own address passes without a probe; a set that cannot be sent keeps the
        // selection dialog open.
        .inspect([&](ui::testing::ScriptedDialog&) { w.net.failSends = true; })
        .click(sel::kSetAddress)
        .expectMessage(std::string("确定要修改RXQ734X模块的IP地址?"), kNotice, Icon::Warning, Answer::Yes)
        .onScreen(kGatewayAddressDialogId)
        .click(adr::kAccept)
        .expectMessage(std::string("IP参数手动修改出现错误!"), kError, Icon::Warning)
        .onScreen(kGatewaySelectDialogId)
        .closeBox();

    runGatewaySelectDialog(w.context);

    w.desktop.requireScriptDone();
    EXPECT_TRUE(w.net.arpProvoked().empty());
    EXPECT_FALSE(gateway.addressSetTo);
    EXPECT_EQ(w.table.rows[0].ipAddress, ip(192, 168, 1, 120));
    // Closing by the box takes no row, so the host text stays empty although a gateway was listed.
    EXPECT_EQ(w.state.gatewayHostText, "");
    EXPECT_EQ(w.desktop.waitCursorDepth(), 0);
}

// The address dialog is opened but closes by itself after the error, so the script has no step for
// it between the message and the return to the selection dialog. Its result 0 shows that it ended
// without an address being accepted.
TEST(GatewayAddressDialog, ClosesAtOnceForAGatewayOutsideTheSubnet)
{
    World w;
    FakeGateway& far = w.addGatewayOutsideTheSubnet();
    w.desktop.onScreen(kGatewaySelectDialogId)
        .click(sel::kSetAddress)
        .expectMessage(std::string("确定要修改RXQ734X模块的IP地址?"), kNotice, Icon::Warning, Answer::Yes)
        .expectMessage("非本子网模块,请关闭<IP设定>,按<确定>!", kError, Icon::Warning)
        .onScreen(kGatewaySelectDialogId)
        .closeBox();

    runGatewaySelectDialog(w.context);

    w.desktop.requireScriptDone();
    EXPECT_EQ(w.desktop.lastDialog(kGatewayAddressDialogId).result(), 0);
    EXPECT_FALSE(far.addressSetTo);
}

TEST(CommGatewayBaudDiffers, OnlyForTheNetworkGatewayWithAnotherRate)
{
    struct Case {
        ConverterKind kind;
        int baudIndex;
        int gatewayBaudIndex;
        bool differs;
    };
    // The comparison counts only for the network gateway; with the serial converter the last row's
    // differing indexes are ignored.
    const Case cases[] = {
        {ConverterKind::NetTo485, 2, 2, false},
        {ConverterKind::NetTo485, 2, 3, true},
        {ConverterKind::NetTo485, 4, 5, true},  // "OUT!" never matches a bus rate
        {ConverterKind::Rs232To485, 2, 3, false},
    };
    for (const Case& c : cases) {
        LinkSettings s;
        s.converterKind = c.kind;
        s.baudIndex = c.baudIndex;
        s.gatewayBaudIndex = static_cast<uint8_t>(c.gatewayBaudIndex);
        EXPECT_EQ(gatewayBaudDiffers(s), c.differs) << c.baudIndex << " vs " << c.gatewayBaudIndex;
    }
}

TEST(CommGatewayBaudChange, ReportsWhatTheGatewaySaid)
{
    struct Case {
        const char* what;
        BaudAnswer gatewayAnswers;
        bool discovered;
        bool socketFails;
        Answer operatorAnswer;
        GatewayBaudChange outcome;
        std::string_view message;  // empty: none after the question
        const char* caption;
    };
    const Case cases[] = {
        {"acknowledged", BaudAnswer::Accept, true, false, Answer::Yes, GatewayBaudChange::Changed,
         "RXQ734X波特率修改完毕!\r\n请等待8-10秒后重新运行<搜索IP参数...>", kNotice},
        {"refused", BaudAnswer::Refuse, true, false, Answer::Yes, GatewayBaudChange::Failed, "出现错误! 请重新设置!",
         kError},
        {"unanswered", BaudAnswer::Silent, true, false, Answer::Yes, GatewayBaudChange::Failed,
         "出现错误! 请重新设置!", kError},
        {"no discovery since start-up", BaudAnswer::Accept, false, false, Answer::Yes, GatewayBaudChange::Failed,
         "出现错误! 请重新设置!\r\n还没有找到RXQ734X, 请先运行<搜索 IP 参数...>!", kError},
        {"no socket", BaudAnswer::Accept, true, true, Answer::Yes, GatewayBaudChange::SocketFailed,
         "网络操作出现错误! 请重新设置!", kError},
        {"declined", BaudAnswer::Accept, true, false, Answer::No, GatewayBaudChange::Declined, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        FakeGateway& gateway = w.addStaticGateway(c.gatewayAnswers);
        // A real discovery fills the table and takes the gateway's row. Skipping it leaves the
        // table empty, which is the case where the change fails with a hint to search first.
        if (c.discovered) {
            w.desktop.onScreen(kGatewaySelectDialogId).click(sel::kTake);
            searchGatewayParameters(w.context);
            w.desktop.requireScriptDone();
        }
        w.settings.converterKind = ConverterKind::NetTo485;
        w.settings.baudIndex = 4;  // 38400 asked, the gateway runs at 9600
        const uint8_t gatewayBaudBefore = w.settings.gatewayBaudIndex;
        // Set only after the discovery above, which needs a socket of its own.
        w.net.failOpen = c.socketFails;
        w.desktop.expectMessage(std::string("RXQ734X波特率与设定的5583模块波特率不同!,是否修改RXQ734X的波特率?\r\n注: 或可运行<搜索IP参数...>,重新查找RXQ734X模块参数."), kNotice, Icon::Warning, c.operatorAnswer);
        if (!c.message.empty()) w.desktop.expectMessage(std::string(c.message), c.caption, Icon::Warning);
        // The discovery has already sent packets, so only what is added from here on belongs to
        // the baud change.
        const size_t sentBefore = w.net.sent().size();

        EXPECT_EQ(offerGatewayBaudChange(w.context), c.outcome);

        w.desktop.requireScriptDone();
        const bool sent = w.net.sent().size() > sentBefore;
        // A refusal or silence from the gateway still means that a packet went out. Nothing is
        // sent when the operator declines, no gateway is known or no socket opens.
        EXPECT_EQ(sent, c.discovered && !c.socketFails && c.operatorAnswer == Answer::Yes);
        if (sent) {
            EXPECT_EQ(w.net.sent().back().address, ip(192, 168, 1, 120));
        }
        // The gateway's own code runs the other way from the settings: 38400 is index 4 there but
        // 0 in this byte, and the 9600 it started with is 2. It changes only when the gateway
        // accepts.
        EXPECT_EQ(gateway.configBlock[17], c.outcome == GatewayBaudChange::Changed ? 0 : 2);
        // The restart wait follows an acknowledged change only; the other outcomes return without
        // it.
        EXPECT_EQ(w.endedWithRestartWait(), c.outcome == GatewayBaudChange::Changed);
        // The next discovery brings the new rate in; until then the old one stands.
        EXPECT_EQ(w.settings.gatewayBaudIndex, gatewayBaudBefore);
        EXPECT_EQ(w.net.openSockets(), 0);
        EXPECT_EQ(w.desktop.waitCursorDepth(), 0);
    }
}

}  // namespace
}  // namespace rxq
