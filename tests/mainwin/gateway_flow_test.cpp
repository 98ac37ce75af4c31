// The whole program reaching the bus through the network gateway, played by a scripted operator on
// fakes: the gateway answers discovery from the simulated gateway's own configuration and the demo
// bus sits behind its TCP port. The operator picks the gateway kind, lets "搜索 IP 参数..." fill the
// dialog, opens, and searches; a gateway at another baud rate is changed over UDP and found again
// at the new rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app_rig.h"
#include "gateway_rig.h"
#include "connection/gateway_discovery.h"
#include "mainwin/module_map.h"
#include "resources/comm_dialog_1008.h"
#include "resources/gateway_dialogs.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"

namespace rxq {
namespace {

namespace res = resources;
namespace sel = gateway_select_ids;
using ui::Answer;
using ui::Icon;
using ui::testing::ScriptedDialog;
using ui::testing::ScriptedMainWindow;
using testrig::GatewayRig;
using testrig::kConnected;
using testrig::kGatewayAddress;
using testrig::kGatewayTcpPort;

constexpr const char* kLoadFailed = "通讯配置读取错误，调用缺省配置!";
TEST(GatewayFlow, DiscoverTakeOpenAndSearchThroughTheGateway)
{
    GatewayRig rig(2);  // code 2: 9600, the bus rate the program starts with
    auto& d = rig.desktop;
    const std::vector<uint8_t> addresses{0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9A, 0xAB, 0xBC, 0xF0};

    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).onScreen(res::kCommDialog);
    rig.takeTheGateway(9600);
    d.click(res::kCommOpen)
        .expectMessage(kConnected, "系统提示", Icon::Warning)
        .onScreen(res::kSearchDialog)
        .inspectMain([](ScriptedMainWindow& w) {
            EXPECT_EQ(w.title(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03  NET-RW,Baud9600 [RXQxxxNET]");
        })
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow& w) {
            for (size_t i = 0; i < addresses.size(); ++i) {
                const ui::Point l = labelOrigin(static_cast<int>(i));
                const auto texts = w.raster().textsAt(l.x, l.y);
                ASSERT_EQ(texts.size(), 1u) << i;
                EXPECT_EQ(texts[0].text, moduleLabel(addresses[i])) << i;
            }
        })
        .menu(res::kCmdExit);

    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(d.messages().size(), 2u);  // the missing settings file, the connect report
    ASSERT_NE(rig.tcp.lastConnection(), nullptr);
    EXPECT_EQ(rig.tcp.lastConnection()->port, kGatewayTcpPort);
    EXPECT_FALSE(rig.tcp.lastConnection()->sent.empty());
    ASSERT_EQ(rig.app.modules.moduleCount, 13);
    for (size_t i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(rig.app.modules.slots[i].address, addresses[i]) << i;
    // The gateway chosen is what the next start finds.
    EXPECT_EQ(rig.readSettings(), (std::vector<uint8_t>{1, 2, 4, 0, 192, 168, 1, 120, 0x11, 0x27, 2, 0}));
}

TEST(GatewayFlow, AGatewayAtAnotherRateIsChangedAndFoundAgainAtTheNewRate)
{
    GatewayRig rig(1);  // code 1: 19200, against the bus rate 9600
    auto& d = rig.desktop;

    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).onScreen(res::kCommDialog);
    rig.takeTheGateway(19200);
    d.click(res::kCommOpen)
        .expectMessage(std::string("RXQ734X波特率与设定的5583模块波特率不同!,是否修改RXQ734X的波特率?\r\n注: 或可运行<搜索IP参数...>,重新查找RXQ734X模块参数."), "系统提示", Icon::Warning, Answer::Yes)
        .expectMessage(std::string("RXQ734X波特率修改完毕!\r\n请等待8-10秒后重新运行<搜索IP参数...>"), "系统提示", Icon::Warning)
        .onScreen(res::kCommDialog)
        .inspect([&](ScriptedDialog&) {
            EXPECT_TRUE(rig.endedWithRestartWait());
            EXPECT_EQ(rig.tcp.lastConnection(), nullptr);  // the link waits for the gateway's restart
        });
    rig.takeTheGateway(9600);
    d.click(res::kCommOpen)  // the rates agree now: no question
        .expectMessage(kConnected, "系统提示", Icon::Warning)
        .onScreen(res::kSearchDialog)
        .closeBox()
        .onScreen(0)
        .menu(res::kCmdExit);

    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(d.waitCursorDepth(), 0);

    // One baud change, addressed to the gateway, carrying its own block with the new code.
    std::vector<platform::SentDatagram> changes;
    std::copy_if(rig.udp.sent().begin(), rig.udp.sent().end(), std::back_inserter(changes),
                 [](const platform::SentDatagram& s) { return s.bytes.size() > 3 && s.bytes[3] == 0xFA; });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].address, kGatewayAddress);
    EXPECT_EQ(changes[0].port, platform::kFakeGatewayPort);
    std::array<uint8_t, 120> expected = rig.served;
    expected[17] = 2;  // 9600
    ASSERT_EQ(changes[0].bytes.size(), 124u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), changes[0].bytes.begin() + 4));
    EXPECT_EQ(rig.udp.gateway(0).acceptedBlock, expected);
    EXPECT_EQ(rig.app.settings.gatewayBaudIndex, 2);
}

}  // namespace
}  // namespace rxq
