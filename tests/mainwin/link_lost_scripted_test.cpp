// A link lost under the program, through either link kind, played by a scripted operator: the
// window falls back to the closed-link look (title, menus, communication dialog), the settings the
// link was opened with stay, and "打开" reconnects with them at once.
#include <gtest/gtest.h>

#include <string>

#include "app_rig.h"
#include "gateway_rig.h"
#include "mainwin/main_window_rules.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::GatewayRig;
using ui::Answer;
using ui::Icon;
using ui::testing::ScriptedDialog;
using ui::testing::ScriptedMainWindow;

constexpr const char* kLoadFailed = "通讯配置读取错误，调用缺省配置!";
constexpr int kLinkCommands[] = {101, 102, 103, 105, 106, 107, 109};

struct LostCase {
    bool gateway;
    const char* openTitle;
    const char* lostText;  // the start of the search's message
};

class LinkLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(LinkLost, LeavesTheClosedLinkLookAndOpenReconnects)
{
    const LostCase& c = GetParam();
    GatewayRig rig(2);  // COM1 behind the fake line, and the gateway at 9600
    auto& d = rig.desktop;
    auto searched = [&] { return d.lastDialog(res::kSearchDialog).ended(); };
    auto open = [&] {
        d.click(res::kCommOpen);
        if (c.gateway)
            d.expectMessage(testrig::kConnected, "系统提示", Icon::Warning);
        d.onScreen(res::kSearchDialog).click(res::kSearchStart).waitUntil(searched).onScreen(0);
    };
    auto look = [&](bool linkOpen) {
        return [&rig, &c, linkOpen](ScriptedMainWindow& w) {
            EXPECT_EQ(w.title(), linkOpen ? std::string(c.openTitle) : std::string(kWindowTitle));
            EXPECT_TRUE(w.isMenuEnabled(res::kCmdCommSettings));
            EXPECT_TRUE(w.isMenuEnabled(res::kCmdExit));
            for (int id : kLinkCommands)
                EXPECT_EQ(w.isMenuEnabled(id), linkOpen) << id;
            EXPECT_EQ(rig.app.state.linkOpen, linkOpen);
        };
    };

    d.expectMessage(kLoadFailed).menu(res::kCmdCommSettings).onScreen(res::kCommDialog);
    if (c.gateway)
        rig.takeTheGateway(9600);
    open();
    // "打开" on the open link: the map is forgotten, and the link (with its port) stays as it was.
    d.menu(res::kCmdCommSettings)
        .onScreen(res::kCommDialog)
        .click(res::kCommOpen)
        .expectMessage("地图上的 13 个模块将被清除", "系统提示", Icon::Question, Answer::Yes)
        .onScreen(0)
        .inspectMain(look(true))
        .inspectMain([&](ScriptedMainWindow&) {
            if (c.gateway) {
                EXPECT_EQ(rig.app.state.portEntry, testrig::kGatewayTcpPort);
                rig.tcp.lastConnection()->inject({rig.clock.nowMs(), {}, true});  // the gateway hangs up
            } else {
                rig.line.vanish();  // the converter pulled out
            }
        })
        .menu(res::kCmdSearch)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return !rig.app.state.linkOpen; })
        .expectMessage(c.lostText, "系统提示", Icon::Warning)
        .onScreen(0)
        .inspectMain(look(false))
        .menu(res::kCmdCommSettings)
        .onScreen(res::kCommDialog)
        .inspect([&](ScriptedDialog& s) {
            // The closed-link look, filled with what the lost link was opened with.
            EXPECT_EQ(s.comboSelection(res::kCommConverter), c.gateway ? 4 : 0);
            EXPECT_TRUE(s.isEnabled(res::kCommConverter));
            EXPECT_TRUE(s.isChecked(res::kCommFirstBaud + 2));
            EXPECT_TRUE(s.isChecked(res::kCommFirstPort));
            EXPECT_EQ(s.isEnabled(res::kCommHost), c.gateway);
            EXPECT_EQ(s.isEnabled(res::kCommFirstPort), !c.gateway);
            if (c.gateway) {
                EXPECT_EQ(s.text(res::kCommHost), "192.168.1.120");
                EXPECT_EQ(s.text(res::kCommTcpPort), "10001");
            }
            rig.line.reappear();
        });
    open();
    d.inspectMain(look(true)).menu(res::kCmdExit);

    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(rig.app.modules.moduleCount, 13);
    if (c.gateway) {
        ASSERT_NE(rig.tcp.lastConnection(), nullptr);
        EXPECT_EQ(rig.tcp.lastConnection()->port, testrig::kGatewayTcpPort);
        EXPECT_FALSE(rig.tcp.lastConnection()->sent.empty());
    } else {
        EXPECT_EQ(rig.ports.opened().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds, LinkLost,
    ::testing::Values(LostCase{false, "RXQ5300 WIN9x/XP  V2.89  2010.09.03  COM1,Baud9600 [RXQxxx]",
                               "通讯连接 COM1 (/fake/com1) 已断开，请检查连接后重新打开通讯!\r\n搜索在地址 00H 处中止"},
                      LostCase{true, "RXQ5300 WIN9x/XP  V2.89  2010.09.03  NET-RW,Baud9600 [RXQxxxNET]",
                               "通讯连接 网关 192.168.1.120:10001 已断开，请检查连接后重新打开通讯!\r\n搜索在地址 00H 处中止"}),
    [](const ::testing::TestParamInfo<LostCase>& i) { return i.param.gateway ? "Gateway" : "Serial"; });

}  // namespace
}  // namespace rxq
