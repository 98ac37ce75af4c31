// The module dialogs played by a scripted operator on the demo bus behind the fake line (or the
// fake gateway): parameters and the address and baud changes on each converter kind, the work
// mode switch with its countdown, the alarm view, the terminal and the reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app_rig.h"
#include "gateway_rig.h"
#include "mainwin/module_map.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/module_params_1011.h"
#include "resources/more_params_dialogs.h"
#include "resources/search_dialog_1009.h"
#include "resources/terminal_reset_dialogs.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::AppRig;
using ui::Answer;
using ui::Icon;
using ui::testing::ScriptedDialog;
using ui::testing::ScriptedMainWindow;

constexpr const char* kCaption = "系统提示";
constexpr const char* kConfirm = "是否修改模块配置?";

// The slots of the demo bus.
constexpr int kSlot5586 = 0;  // 01H, type 80, ten sensors
// A slot is the module's place on the map after a full search of the demo bus, which runs in
// rising address order: 01H, 12H, 23H, 34H and so on, so 34H lands in slot 3.
constexpr int kSlot5784 = 3;  // 34H, storage mode, two sensors
constexpr int kSlot5786 = 4;  // 45H, search mode
constexpr int kSlot6184 = 6;  // 67H

std::vector<uint8_t> settingsFile(int converterKind, int baudIndex)
{
    return {1, static_cast<uint8_t>(baudIndex), static_cast<uint8_t>(converterKind), 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
}

// Compares whole frames, so the closing carriage return has to be part of the text looked for.
int countOf(const std::vector<std::string>& frames, const std::string& frame)
{
    return static_cast<int>(std::count(frames.begin(), frames.end(), frame));
}

// Counts search dialogs that have been shown and have ended. One still on screen adds nothing,
// which lets a waitUntil step use the count to see a search finish.
int endedSearches(const ui::testing::ScriptedDesktop& desktop)
{
    int n = 0;
    for (const auto& dlg : desktop.dialogs())
        n += dlg->templateId() == res::kSearchDialog && dlg->ended();
    return n;
}

// A point on the slot's icon: a left click there makes it current.
int iconX(int slot) { return cellOrigin(slot).x + 10; }
int iconY(int slot) { return cellOrigin(slot).y + 10; }

// The rig for a program that already has settings. The base has made the start directory by the
// time this constructor writes the file, and run() comes later, so the scripts here need no step
// for the message about unreadable settings that a GatewayRig script begins with.
struct ModuleRig : AppRig {
    // Converter kind 0 is the plain serial link on COM1 and kind 2 the COM converter. Both start
    // at 9600.
    explicit ModuleRig(int converterKind = 0, std::unique_ptr<support::SimulatedBus> bus = support::simulatedBus("demo"))
        : AppRig(std::move(bus))
    {
        writeSettings(settingsFile(converterKind, 2));
    }

    int searchesEnded() const { return endedSearches(desktop); }

    // The search dialog on screen: start it and wait for its end.
    ui::testing::ScriptedDesktop& searchNow()
    {
        // Fixed when the step is queued and captured by value. By the time the predicate runs,
        // searchesQueued already holds its final value; with two searches queued, the first step
        // must wait for 1 ended dialog and the second for 2.
        const int expected = ++searchesQueued;
        return desktop.onScreen(res::kSearchDialog)
            .click(res::kSearchStart)
            .waitUntil([this, expected] { return searchesEnded() >= expected; })
            .onScreen(0);
    }

    // Queues the usual beginning of a script: open the link with the stored settings, then search.
    // It has to come before any step that clicks a module icon or opens a module dialog, as those
    // need the map filled.
    ui::testing::ScriptedDesktop& openAndSearch()
    {
        desktop.menu(res::kCmdCommSettings).onScreen(res::kCommDialog).click(res::kCommOpen);
        return searchNow();
    }

    // Frames that reached the simulated bus, as a list of their own taken at the moment of the
    // call. Inside a script step it shows the traffic so far; after run() it shows the whole
    // session.
    std::vector<std::string> heard() { return sim->bus().log().heardFrames(); }
    size_t heardCount() { return heard().size(); }
    void markHeard() { mark = heardCount(); }
    // Frames heard after the last markHeard(), or the whole log if no mark was set, since the mark
    // starts at 0.
    std::vector<std::string> heardSinceMark()
    {
        // Both iterators must come from the same vector, hence the named local. The mark is
        // clamped to the size, so a mark beyond the end gives an empty list instead of an invalid
        // range.
        auto all = heard();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
    }

    size_t mark = 0;
    // Counts searches queued through searchNow(), not searches played. A script that clicks
    // through a search dialog by hand does not raise it, and a later searchNow() would then wait
    // for too small a number.
    int searchesQueued = 0;
};

// The mark is set after the left click has made 34H current and before the right click opens the
// dialog. The silence checked at the end therefore covers opening the dialog as well as applying
// it. Typing the address the module already has must count as no change, so no confirmation is
// expected.
TEST(ModuleParamsDialog, ShowsTheModuleAndApplyWithoutChangeSendsNothing)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch();
    rig.desktop.mouseDown(iconX(kSlot5784), iconY(kSlot5784))
        .inspectMain([&](ScriptedMainWindow&) { rig.markHeard(); })
        .mouseDown(iconX(kSlot5784), iconY(kSlot5784), ui::MouseButton::Right)
        .onScreen(res::kModuleParamsDialog)
        .inspect([](ScriptedDialog& p) {
            EXPECT_EQ(p.caption(), "模块参数");
            EXPECT_EQ(p.text(res::kParamsName), "RXQ5784");
            EXPECT_EQ(p.text(res::kParamsSeries), "RXQ系列");
            EXPECT_EQ(p.text(res::kParamsAddress), "34");
            EXPECT_EQ(p.text(res::kParamsWorkMode), "存储模式");
            EXPECT_EQ(p.text(res::kParamsBaud), " 9600");
            // The rates are padded to five characters, so the shorter ones carry a leading blank,
            // and the text of the box has to match in the same form.
            EXPECT_EQ(p.lines(res::kParamsBaud), (std::vector<std::string>{" 2400", " 4800", " 9600", "19200", "38400"}));
            EXPECT_TRUE(p.isVisible(res::kParamsStorage));
            EXPECT_TRUE(p.isVisible(res::kParamsMore));
            EXPECT_TRUE(p.isVisible(res::kParamsFirstChannel));
            // This module has one channel, so the control for the second one must stay hidden.
            EXPECT_FALSE(p.isVisible(res::kParamsFirstChannel + 1));
            EXPECT_EQ(p.text(res::kParamsCountSum), "  2");
            EXPECT_EQ(p.text(res::kParamsFaultCode), "00");  // the module reports code 00, no fault bits
            EXPECT_GT(p.control(res::kParamsFirstChannel).image.width, 0);
            EXPECT_EQ(p.focus(), res::kParamsApply);
        })
        .type(res::kParamsAddress, "34")
        .click(res::kParamsApply)
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // 1100 is the result after the apply button has ended the dialog; leaving it without applying
    // gives 1102.
    EXPECT_EQ(d.lastDialog(res::kModuleParamsDialog).result(), 1100);
    EXPECT_TRUE(rig.heardSinceMark().empty());
    EXPECT_FALSE(rig.app.modules.rescanRequired);
}

// An address change with the converter echoing or not: the answer is read after the echo, and the
// search finds the module at its new address.
class AddressChange : public ::testing::TestWithParam<bool> {};

// Runs the same change with and without echo. The frame carries the old address, the new one, the
// type and the rate: %010A800600 moves 01H to 0AH, keeps type 80 and keeps 06, the value sent for
// 9600. The typed "0a" must arrive there in upper case.
TEST_P(AddressChange, IsFoundThereByTheSearchThatFollows)
{
    const bool echo = GetParam();
    // The scenario is pieced together around the echo flag. A single module keeps the outcome
    // plain: whatever the second search finds is the module that moved.
    ModuleRig rig(0, testrig::inlineBus(std::string(R"({"baud": 9600, "converter": {"kind": "rs232", "echo": )") +
                                        (echo ? "true" : "false") + R"(}, "modules": [
        {"address": "0x01", "model": 5586, "type": "0x80", "workMode": "search",
         "channels": [{"units": [{"family": "0x28", "temperature": 20.0}]}]}]})"));
    auto& d = rig.desktop;
    rig.openAndSearch()
        .menu(res::kCmdParams)
        .onScreen(res::kModuleParamsDialog)
        .type(res::kParamsAddress, "0a")  // upper-cased by the box
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("设定成功,须重新查找模块地址!", kCaption, Icon::Warning);
    rig.searchNow()  // posted by the dialog, on screen once it has ended
        .inspectMain([&](ScriptedMainWindow&) {
            EXPECT_EQ(rig.app.state.echoPresent, echo);
            // With echo, a reply starts behind the repeated command. The five characters match a
            // short command such as $01M with its carriage return.
            EXPECT_EQ(rig.app.state.replyOffset, echo ? 5 : 0);
        })
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // Exactly one such frame: the change must not be sent again once the module has answered.
    EXPECT_EQ(countOf(rig.heard(), "%010A800600\r"), 1);
    ASSERT_EQ(rig.app.modules.moduleCount, 1);
    EXPECT_EQ(rig.app.modules.slots[0].address, 0x0A);
}

// The names become part of the test names, which may hold only letters, digits and underscores, so
// the flag is spelled out as a word.
INSTANTIATE_TEST_SUITE_P(Echo, AddressChange, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "echo" : "noEcho"); });

// Index 3 in the rate list is 19200. The dialog must close the port and open it at the new rate
// before the search dialog appears, so the title is checked ahead of the search.
TEST(ModuleParamsDialog, BaudChangeReopensTheSerialLinkAtTheNewRate)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch()
        .menu(res::kCmdParams)
        .chooseItem(res::kParamsBaud, 3)
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("设定成功,须按新波特率重新查找模块!", kCaption, Icon::Warning)
        .onScreen(res::kSearchDialog)
        .inspectMain([](ScriptedMainWindow& w) {
            EXPECT_EQ(w.title(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03  COM1,Baud19200 [RXQxxx]");
        });
    rig.searchNow().menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // The address is sent unchanged as both old and new. Only the rate differs, with 07 for 19200
    // where a 9600 frame has 06.
    EXPECT_EQ(countOf(rig.heard(), "%0101800700\r"), 1);
    EXPECT_EQ(rig.app.settings.baudIndex, 3);
    // Only the module that moved answers at the new rate.
    ASSERT_EQ(rig.app.modules.moduleCount, 1);
    EXPECT_EQ(rig.app.modules.slots[0].address, 0x01);
    EXPECT_EQ(rig.app.modules.slots[0].modelCode, 5586);
}

// The port is denied while the parameter dialog is already up, so the first opening and the first
// search succeed and only the reopening at 4800 fails.
TEST(ModuleParamsDialog, SerialPortThatCannotBeReopenedIsNamedAndNoSearchFollows)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch()
        .menu(res::kCmdParams)
        .chooseItem(res::kParamsBaud, 1)
        .inspect([&](ScriptedDialog&) {
            // Taken by another program while the module moves to the new rate.
            rig.ports.deny(testrig::kCom1Path, platform::SerialOpenError::Busy, "/fake/com1: in use by another program");
        })
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("设定成功,须按新波特率重新查找模块!", kCaption, Icon::Warning)
        .expectMessage("端口不存在或出现错误或正在使用，请重新设置!\r\n设备 /fake/com1 正被其他程序使用.", "错误提示",
                       Icon::Warning)
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow& w) {
            // The module has already moved and the old link is gone, so the program must settle
            // into the closed state, with the search command grayed, instead of keeping a link at
            // the former rate.
            EXPECT_FALSE(rig.app.state.linkOpen);
            EXPECT_FALSE(w.isMenuEnabled(res::kCmdSearch));
        })
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // The one search counted is the one from openAndSearch().
    EXPECT_EQ(rig.searchesEnded(), 1);
}

// Here the program can't set the converter's own rate, so after a successful change it shows the
// note and leaves the search to the operator.
TEST(ModuleParamsDialog, ComConverterShowsItsNoteAndStartsNoSearch)
{
    ModuleRig rig(2);
    auto& d = rig.desktop;
    rig.openAndSearch()
        .menu(res::kCmdParams)
        .type(res::kParamsAddress, "02")  // only the address: the note comes all the same
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("设定成功,须重新查找模块地址!", kCaption, Icon::Warning)
        .expectMessage("注意: RXQ5300模块波特率已经改变,\r\n RXQ734X-com本身的波特率设置也需要改变,\r\n "
                       "请运行RXQ7340相关软件进行修改,然后再进行测试!\r\n",
                       kCaption, Icon::None)
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(d.lastDialog(res::kModuleParamsDialog).result(), 1100);
    EXPECT_EQ(rig.searchesEnded(), 1);
    // The address alone was changed, so the stored rate index stays at 2 even though the note
    // speaks of the baud rate.
    EXPECT_EQ(rig.app.settings.baudIndex, 2);
}

// Goes through the ways an apply can fail in one open dialog: bad address, bad rate, declined
// question, silent module, and a module that refuses. The order matters, because the address 05
// and the rate 9600 typed early on are what the later clicks send.
TEST(ModuleParamsDialog, RefusalsAndFailuresKeepTheDialogOpen)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    std::vector<size_t> heardAt;
    // Called once before the first refusal and once after the declined question. Equal counts show
    // that nothing went out in between.
    auto note = [&](ScriptedDialog&) { heardAt.push_back(rig.heardCount()); };
    rig.openAndSearch()
        .menu(res::kCmdParams)
        .inspect(note)
        .type(res::kParamsAddress, "5")
        .click(res::kParamsApply)
        .expectMessage("模块地址须为两位十六进制数字(00-FF)!", kCaption, Icon::Warning)
        .type(res::kParamsAddress, "0G")
        .click(res::kParamsApply)
        .expectMessage("模块地址须为两位十六进制数字(00-FF)!", kCaption, Icon::Warning)
        .type(res::kParamsAddress, "05")
        .type(res::kParamsBaud, "12345")
        .click(res::kParamsApply)
        .expectMessage("波特率须为2400, 4800, 9600, 19200或38400!", kCaption, Icon::Warning)
        .type(res::kParamsBaud, "9600")  // typed, and one of the rates: no change of rate
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::No)
        .inspect(note)
        .inspect([&](ScriptedDialog&) { rig.sim->bus().setSilenced(0x01, true); })
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("模块忙，请重试一次!", kCaption, Icon::Warning)
        .inspect([&](ScriptedDialog&) {
            // An unanswered command must not leave the reply offset altered, since the next answer
            // is read with it.
            EXPECT_EQ(rig.app.state.replyOffset, 0);
            // The module answers again from here on, so the next attempt ends in a refusal and a
            // different message, not in another silence.
            rig.sim->bus().setSilenced(0x01, false);
            // Altered in the app's table and not on the bus, so the next frame carries type 81
            // while the module still has 80.
            rig.app.modules.slots[0].typeCode = 0x81;  // a type the module refuses
            // Set by hand so that the false expected after the run can't simply be the starting
            // value.
            rig.app.modules.rescanRequired = true;
        })
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("通讯接收数据错误!", kCaption, Icon::Warning)
        .onScreen(res::kModuleParamsDialog)
        .click(res::kParamsLeave)
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    ASSERT_EQ(heardAt.size(), 2u);
    EXPECT_EQ(heardAt[0], heardAt[1]);  // nothing sent for what was refused or declined
    const auto frames = rig.heard();
    // A silenced module gives no answer, but its frame still shows up among those heard. This is a
    // lower bound, so repeats of an unanswered frame are allowed.
    EXPECT_GE(countOf(frames, "%0105800600\r"), 1);
    // A refusal is an answer, so this frame must be sent once and not repeated.
    EXPECT_EQ(countOf(frames, "%0105810600\r"), 1);
    EXPECT_FALSE(rig.app.modules.rescanRequired);
    EXPECT_EQ(d.lastDialog(res::kModuleParamsDialog).result(), 1102);
    // Neither failed attempt may write the typed address 05 into the table.
    EXPECT_EQ(rig.app.modules.slots[0].address, 0x01);
}

// The gateway found by discovery, the link opened through it, and the bus searched.
ui::testing::ScriptedDesktop& connectAndSearch(testrig::GatewayRig& rig)
{
    auto& d = rig.desktop;
    d.expectMessage("通讯配置读取错误，调用缺省配置!").menu(res::kCmdCommSettings).onScreen(res::kCommDialog);
    rig.takeTheGateway(9600);
    // The predicate runs after this function has returned. It refers to the rig's desktop and not
    // to anything local, so the rig has to outlive run(), as it does in the tests that call this.
    return d.click(res::kCommOpen)
        .expectMessage(testrig::kConnected, kCaption, Icon::Warning)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&d] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0);
}

// Three things must follow each other here: the module takes 38400, the gateway is changed over
// UDP and restarts, and the link is opened again before the search dialog shows. The wait cursor
// must be gone by then.
TEST(ModuleParamsDialog, GatewayBaudChangeWaitsForTheGatewayAndSearchesAtTheNewRate)
{
    testrig::GatewayRig rig(2);
    auto& d = rig.desktop;
    connectAndSearch(rig)
        .menu(res::kCmdParams)
        .chooseItem(res::kParamsBaud, 4)
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("设定成功,须按新波特率重新查找模块!", kCaption, Icon::Warning)
        .expectMessage("RXQ734X波特率修改完毕!\r\n需等待8-10秒后,才可按新波特率工作.", kCaption, Icon::Warning)
        .onScreen(res::kSearchDialog)
        .inspect([&](ScriptedDialog&) {
            EXPECT_TRUE(rig.endedWithRestartWait());
            EXPECT_EQ(d.waitCursorDepth(), 0);
            ASSERT_NE(rig.tcp.lastConnection(), nullptr);
            EXPECT_TRUE(rig.tcp.lastConnection()->open);
            // The far end was built at 9600. It has to be moved before the search starts, or the
            // bus behind it would still be spoken to at the former rate.
            rig.gatewayEnd.setBaud(38400);  // the gateway has taken the new rate
        })
        .inspectMain([](ScriptedMainWindow& w) {
            EXPECT_EQ(w.title(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03  NET-RW,Baud38400 [RXQxxxNET]");
        })
        .click(res::kSearchStart)
        .waitUntil([&] { return endedSearches(d) == 2; })
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(rig.app.settings.baudIndex, 4);
    EXPECT_EQ(rig.app.settings.gatewayBaudIndex, 4);
    // The gateway numbers its rates differently from the settings. 38400 is index 4 in the
    // settings but code 0 in the gateway, while 9600 happens to be 2 in both, so a mix-up would
    // not show at the starting rate.
    EXPECT_EQ(rig.app.gateways.rows[0].baudCode, 0);
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(rig.udp.gateway(0).acceptedBlock.has_value());
    EXPECT_EQ((*rig.udp.gateway(0).acceptedBlock)[17], 0);  // code 0: 38400
    ASSERT_EQ(rig.app.modules.moduleCount, 1);
    EXPECT_EQ(rig.app.modules.slots[0].address, 0x01);
}

// One way for the gateway change to go wrong after the module itself has already moved. The
// provoke member is a plain function pointer, so the lambdas given for it can't capture and get
// the rig as an argument.
struct GatewayFailure {
    const char* name;
    void (*provoke)(testrig::GatewayRig&);  // after the first search, before "确认"
    const char* message;
    // True where the gateway did change its rate and the reconnect failed. In that case the
    // success message still comes first, and the dialog stays up and has to be left by a click.
    bool dialogStays;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name instead of as raw
// bytes.
void PrintTo(const GatewayFailure& f, std::ostream* os) { *os << f.name; }

class GatewayFailures : public ::testing::TestWithParam<GatewayFailure> {};

// Each failure after a successful change leaves the gateway link closed, says so, and restores the cursor.
TEST_P(GatewayFailures, LeaveTheLinkClosedAndSaySo)
{
    const GatewayFailure& f = GetParam();
    testrig::GatewayRig rig(2);
    auto& d = rig.desktop;
    connectAndSearch(rig)
        .menu(res::kCmdParams)
        .chooseItem(res::kParamsBaud, 3)
        .inspect([&](ScriptedDialog&) { f.provoke(rig); })
        .click(res::kParamsApply)
        .expectMessage(kConfirm, kCaption, Icon::Warning, Answer::Yes)
        .expectMessage("设定成功,须按新波特率重新查找模块!", kCaption, Icon::Warning);
    if (f.dialogStays)
        d.expectMessage("RXQ734X波特率修改完毕!\r\n需等待8-10秒后,才可按新波特率工作.", kCaption, Icon::Warning);
    // Both kinds of failure end here with an error message. The extra steps before and after it
    // are queued only for the case where the dialog stays, because the script has to match what
    // appears step by step.
    d.expectMessage(f.message, "错误提示", Icon::Warning)
        .onScreen(f.dialogStays ? res::kModuleParamsDialog : 0)
        .inspectMain([&](ScriptedMainWindow& w) {
            EXPECT_FALSE(rig.app.state.linkOpen);
            EXPECT_FALSE(w.isMenuEnabled(res::kCmdParams));
            EXPECT_EQ(d.waitCursorDepth(), 0);
        });
    if (f.dialogStays)
        d.click(res::kParamsLeave);
    d.menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // Only the search made by connectAndSearch() may have ended: with the link closed, no other
    // may start.
    EXPECT_EQ(endedSearches(d), 1);
}

// The cases break the sequence at successive points: no UDP socket for reaching the gateway, a
// gateway that refuses the new rate, and a TCP port with nothing behind it once the rate is
// changed.
INSTANTIATE_TEST_SUITE_P(
    Gateway, GatewayFailures,
    ::testing::Values(
        GatewayFailure{"noDiscoverySocket", [](testrig::GatewayRig& r) { r.udp.failOpen = true; },
                       "网络操作出现错误! 请重新设置!", false},
        GatewayFailure{"rateRefused",
                       [](testrig::GatewayRig& r) { r.udp.gateway(0).baudAnswer = platform::BaudAnswer::Refuse; },
                       "波特率修改出现错误! 请重新设置!", false},
        GatewayFailure{"noReconnect",
                       [](testrig::GatewayRig& r) { r.tcp.listen({192, 168, 1, 120}, testrig::kGatewayTcpPort, nullptr); },
                       "端口不存在或出现错误，请检查网络设置!", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Asking for the mode the module is already in gives just a note. The real switch counts down in
// its own dialog, after which both parameter dialogs close and a search follows. The times are
// measured on the virtual clock, so the nine seconds are exact.
TEST(PortStorageDialog, SwitchCountsDownAndTheSearchReadsTheNewMode)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    int64_t countdownStart = 0;
    size_t beepsBefore = 0;
    rig.openAndSearch()
        .mouseDown(iconX(kSlot5784), iconY(kSlot5784))
        .menu(res::kCmdParams)
        .click(res::kParamsStorage)
        .onScreen(res::kPortStorageDialog)
        .inspect([](ScriptedDialog& p) {
            EXPECT_EQ(p.caption(), "更多参数(端口存储):");
            EXPECT_EQ(p.text(res::kPortWorkMode), " 1");
            EXPECT_EQ(p.focus(), res::kPortLeave);
        })
        .click(res::kPortStartStorage)
        .expectMessage("模块当前即为存储模式!", kCaption, Icon::None)
        .inspect([&](ScriptedDialog&) { beepsBefore = d.beeps().size(); })
        .click(res::kPortStartSearch)
        .onScreen(res::kModeChangeWaitDialog)
        .inspect([&](ScriptedDialog& w) {
            countdownStart = rig.clock.nowMs();
            EXPECT_EQ(w.caption(), "设定成功:");
            // The estimate is rounded up before the fixed part is added: 0.20 becomes 1, and 1 + 8
            // gives 9. After three seconds the box must read 06.
            EXPECT_EQ(w.text(res::kModeChangeSeconds), "09");  // two sensors: ceil(0.20) + 8
        })
        .waitMs(3000)
        .inspect([](ScriptedDialog& w) { EXPECT_EQ(w.text(res::kModeChangeSeconds), "06"); })
        .waitUntil([&] { return d.lastDialog(res::kModeChangeWaitDialog).ended(); })
        .inspect([&](ScriptedDialog&) {
            // 9 s, one beep a second.
            EXPECT_EQ(rig.clock.nowMs() - countdownStart, 9000);
            // Counted from just before the switch was clicked, so beeps from the earlier steps
            // don't enter into it.
            EXPECT_EQ(d.beeps().size() - beepsBefore, 9u);
        });
    rig.searchNow().menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // 1 tells of a switch that was carried out; closing the box without one gives 0.
    EXPECT_EQ(d.lastDialog(res::kPortStorageDialog).result(), 1);
    EXPECT_EQ(d.lastDialog(res::kModuleParamsDialog).result(), 0);
    EXPECT_EQ(countOf(rig.heard(), "$34N\r"), 1);
    // The storage command must not be sent, because the click for it met a module already in
    // storage mode.
    EXPECT_EQ(countOf(rig.heard(), "$34W\r"), 0);
    EXPECT_EQ(rig.app.modules.slots[kSlot5784].workMode, kWorkModeSearch);
}

// The mirror case: 45H is already in search mode, so that click brings a note. The module is
// silenced only afterwards, which makes the storage switch the one command to go unanswered. No
// countdown and no search may follow.
TEST(PortStorageDialog, UnansweredSwitchSaysSoAndStays)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch()
        .mouseDown(iconX(kSlot5786), iconY(kSlot5786))
        .menu(res::kCmdParams)
        .click(res::kParamsStorage)
        .onScreen(res::kPortStorageDialog)
        .click(res::kPortStartSearch)
        .expectMessage("模块当前即为搜索模式!", kCaption, Icon::None)
        .inspect([&](ScriptedDialog&) { rig.sim->bus().setSilenced(0x45, true); })
        .click(res::kPortStartStorage)
        .expectMessage("模块应答错误，请重试一次!", kCaption, Icon::Warning)
        .onScreen(res::kPortStorageDialog)
        .closeBox()
        .onScreen(res::kModuleParamsDialog)
        .click(res::kParamsLeave)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(d.lastDialog(res::kPortStorageDialog).result(), 0);
    EXPECT_EQ(rig.searchesEnded(), 1);
}

// Opens the view for two modules in turn. The search read 45H after 34H, so values taken from
// whatever was read last would show up wrongly under 34H.
TEST(AlarmParamsDialog, ShowsTheCurrentStorageModulesOwnValues)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch()
        .mouseDown(iconX(kSlot5784), iconY(kSlot5784))  // read before 45H, whose values the search read last
        .menu(res::kCmdParams)
        .click(res::kParamsMore)
        .onScreen(res::kAlarmParamsDialog)
        .inspect([](ScriptedDialog& a) {
            EXPECT_EQ(a.caption(), "更多参数:");
            EXPECT_EQ(a.text(res::kAlarmHighTemp), "+45");
            EXPECT_EQ(a.text(res::kAlarmLowTemp), "-10");
            EXPECT_EQ(a.text(res::kAlarmTempHysteresis), "  2");
            EXPECT_EQ(a.text(res::kAlarmFirstTempEnable), " 80");
            // Humidity boxes show dashes for this module, whereas 45H below has numbers in them.
            EXPECT_EQ(a.text(res::kAlarmHighHum), "----");
            EXPECT_EQ(a.text(res::kAlarmFirstHumEnable + 1), "----");
            EXPECT_EQ(a.focus(), res::kAlarmLeave);
        })
        .click(res::kAlarmLeave)
        .onScreen(res::kModuleParamsDialog)  // the parameters stay open
        .click(res::kParamsLeave)
        .mouseDown(iconX(kSlot5786), iconY(kSlot5786))
        .menu(res::kCmdParams)
        .click(res::kParamsMore)
        .inspect([](ScriptedDialog& a) {
            EXPECT_EQ(a.text(res::kAlarmHighTemp), "+35");
            EXPECT_EQ(a.text(res::kAlarmHighHum), " 85");
            // The enable bytes are shown in hexadecimal, unlike the limits above them.
            EXPECT_EQ(a.text(res::kAlarmFirstTempEnable + 1), " F0");
            EXPECT_EQ(a.text(res::kAlarmFirstHumEnable), " 80");
        })
        .closeBox()
        .click(res::kParamsLeave)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
}

// Sends a query, an output command, a query to an address where no module answers, and a command
// of the wrong length. The first is typed in lower case and must reach the bus as $01M.
TEST(TerminalDialog, SendsTypedFramesAndShowsTheAnswers)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    std::string shownMeanwhile;
    int repaintsBefore = 0;
    rig.openAndSearch()
        .menu(res::kCmdTerminal)
        .onScreen(res::kTerminalDialog)
        .inspect([](ScriptedDialog& t) {
            EXPECT_EQ(t.caption(), "终端方式");
            EXPECT_EQ(t.text(res::kTerminalCommand), std::string(50, ' '));
            EXPECT_EQ(t.focus(), res::kTerminalCommand);
        })
        .type(res::kTerminalCommand, "$01m")
        .click(res::kTerminalSend)
        .inspect([](ScriptedDialog& t) { EXPECT_EQ(t.text(res::kTerminalAnswer), "!01RXQ5586"); })
        .type(res::kTerminalCommand, "@670001")  // output of IO unit 00 of channel 0 on
        .click(res::kTerminalSend)
        .inspect([](ScriptedDialog& t) { EXPECT_EQ(t.text(res::kTerminalAnswer), "!67"); })
        .inspect([&](ScriptedDialog& t) {
            // While the next frame is out, the box no longer shows this answer.
            rig.clock.onAdvance([&t, &shownMeanwhile](int64_t) {
                // The hook stays on the clock after this step. The check for an empty text keeps
                // the first value seen while the frame is out, and stops later moves of the clock
                // from reading the dialog again.
                if (shownMeanwhile.empty())
                    shownMeanwhile = t.text(res::kTerminalAnswer);
            });
            repaintsBefore = t.repaints();
        })
        .type(res::kTerminalCommand, "$05M")
        .click(res::kTerminalSend)
        .inspect([&](ScriptedDialog& t) {
            EXPECT_EQ(shownMeanwhile, "等待应答...");
            // The waiting text must have been painted, not merely set, or the operator would not
            // see it during the exchange.
            EXPECT_GT(t.repaints(), repaintsBefore);
            EXPECT_EQ(t.text(res::kTerminalAnswer), "No response!");
            EXPECT_EQ(d.beeps().back(), ui::BeepKind::Warning);
            EXPECT_EQ(rig.app.state.replyOffset, 0);
        })
        .type(res::kTerminalCommand, "@6700")
        .click(res::kTerminalSend)
        .expectMessage("此命令须输入7个字符!", kCaption, Icon::Warning)
        .click(res::kTerminalLeave)
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    const auto frames = rig.heard();
    EXPECT_EQ(countOf(frames, "$01M\r"), 3);  // the probe, the name read, the terminal
    EXPECT_EQ(countOf(frames, "@670001\r"), 1);
    // "@6700" has five characters where this command needs seven, as in "@670001", so it must be
    // stopped before anything is sent.
    EXPECT_EQ(countOf(frames, "@6700\r"), 0);
    EXPECT_EQ(d.lastDialog(res::kTerminalDialog).result(), 220);
}

// The two commands differ in length on purpose. The echo of $01M is five characters with its
// carriage return and that of @010000 is eight, so a fixed offset of 5 would leave part of the
// second echo in the answer.
TEST(TerminalDialog, WithAnEchoingConverterTheAnswerFollowsTheWholeEcho)
{
    ModuleRig rig(0, testrig::inlineBus(R"({"baud": 9600, "converter": {"kind": "rs232", "echo": true}, "modules": [
        {"address": "0x01", "model": 6184, "workMode": "search",
         "channels": [{"units": [{"family": "0x28", "temperature": 20.0}], "ioUnits": [{"inputs": 0, "outputs": 1}]}]}]})"));
    auto& d = rig.desktop;
    rig.openAndSearch()
        .menu(res::kCmdTerminal)
        .type(res::kTerminalCommand, "$01M")
        .click(res::kTerminalSend)
        .inspect([](ScriptedDialog& t) { EXPECT_EQ(t.text(res::kTerminalAnswer), "!01RXQ6184"); })
        .type(res::kTerminalCommand, "@010000")
        .click(res::kTerminalSend)
        .inspect([&](ScriptedDialog& t) {
            EXPECT_EQ(t.text(res::kTerminalAnswer), "!01");
            // The longer echo is dealt with for that one answer; the stored offset keeps its value
            // of 5 for the commands that follow.
            EXPECT_EQ(rig.app.state.replyOffset, 5);
        })
        .click(res::kTerminalLeave)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
}

// Resets the module twice. The first reset is answered, counts down and leads to a new search; the
// second meets a silenced module and must stop at the error message.
TEST(ModuleReset, CountsDownAndSearchesAgain)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch()
        .menu(res::kCmdReset)
        .onScreen(res::kResetWaitDialog)
        .inspect([](ScriptedDialog& w) {
            EXPECT_EQ(w.caption(), "复位模块");
            // The estimate is rounded up before the fixed part is added: 0.59 becomes 1, and 1 + 6
            // gives 7.
            EXPECT_EQ(w.text(res::kResetWaitSeconds), "07");  // ten sensors: ceil(0.59) + 6
        })
        .waitUntil([&] { return d.lastDialog(res::kResetWaitDialog).ended(); });
    rig.searchNow()
        .inspectMain([&](ScriptedMainWindow&) { rig.sim->bus().setSilenced(0x01, true); })
        .menu(res::kCmdReset)
        .expectMessage("复位错误! 请重新操作!", kCaption, Icon::Warning)
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(rig.searchesEnded(), 2);  // none after the failed reset
    // One frame from the reset that worked and at least one from the reset that failed.
    EXPECT_GE(countOf(rig.heard(), "&019\r"), 2);
}

// The converter pulled out before a module command: the dialog names the lost link instead of
// calling the module busy, and nothing follows (no countdown, no search).
TEST(ModuleReset, AVanishedDeviceIsNamedAndNothingFollows)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    rig.openAndSearch()
        .inspectMain([&](ScriptedMainWindow&) { rig.line.vanish(); })
        .menu(res::kCmdReset)
        .expectMessage("通讯连接 COM1 (/fake/com1) 已断开，请检查连接后重新打开通讯!", kCaption, Icon::Warning)
        .onScreen(0)
        // The lost link is closed: the commands that need one are grayed, as after "关闭".
        .inspectMain([](ScriptedMainWindow& w) {
            EXPECT_FALSE(w.isMenuEnabled(res::kCmdTerminal));
            EXPECT_FALSE(w.isMenuEnabled(res::kCmdReset));
        })
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(rig.searchesEnded(), 1);
    // Looks through each dialog the run has shown, so a countdown that appeared and closed again
    // by itself would be caught too.
    for (const auto& dlg : d.dialogs())
        EXPECT_NE(dlg->templateId(), res::kResetWaitDialog);
}

// The device pulled out while the terminal is open: the send names the lost link, and the next
// one says the same at once, with nothing written.
TEST(Terminal, AVanishedDeviceIsNamedAtEachSend)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    size_t writes = 0;
    rig.openAndSearch()
        .menu(res::kCmdTerminal)
        .onScreen(res::kTerminalDialog)
        .inspect([&](ScriptedDialog&) { rig.line.vanish(); })
        .type(res::kTerminalCommand, "$01M")
        .click(res::kTerminalSend)
        .expectMessage("通讯连接 COM1 (/fake/com1) 已断开，请检查连接后重新打开通讯!", kCaption, Icon::Warning)
        .inspect([&](ScriptedDialog& t) {
            EXPECT_EQ(t.text(res::kTerminalAnswer), "No response!");
            // Taken after the first failed send. The count must still be the same at the end,
            // which shows that the second click wrote nothing to the line.
            writes = rig.line.writes().size();
        })
        .click(res::kTerminalSend)
        .expectMessage("通讯连接 COM1 (/fake/com1) 已断开，请检查连接后重新打开通讯!", kCaption, Icon::Warning)
        .click(res::kTerminalLeave)
        .onScreen(0)
        .menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    EXPECT_EQ(rig.line.writes().size(), writes);
}

// A reset typed here goes to the address in the command, not to the current module. With 67H
// current, &779 names an address missing from the table and is held back, while &349 makes 34H
// current and resets it.
TEST(ModuleReset, ResetTypedInTheTerminalResetsTheModuleTyped)
{
    ModuleRig rig;
    auto& d = rig.desktop;
    size_t heardBefore = 0;
    rig.openAndSearch()
        .mouseDown(iconX(kSlot6184), iconY(kSlot6184))
        .menu(res::kCmdTerminal)
        .inspect([&](ScriptedDialog&) { heardBefore = rig.heardCount(); })
        .type(res::kTerminalCommand, "&779")
        .click(res::kTerminalSend)
        .expectMessage("模块表中没有地址为77H的模块, 复位命令未发送!", kCaption, Icon::Warning)
        .inspect([&](ScriptedDialog&) { EXPECT_EQ(rig.heardCount(), heardBefore); })
        .type(res::kTerminalCommand, "&349")
        .click(res::kTerminalSend)
        .onScreen(res::kResetWaitDialog)
        .inspect([&](ScriptedDialog& w) {
            // The current slot must have moved by the time the countdown shows, since its length
            // is worked out from that module.
            EXPECT_EQ(rig.app.modules.currentModule, kSlot5784);
            EXPECT_EQ(w.text(res::kResetWaitSeconds), "07");  // sized from 34H: type 83, two sensors
        })
        .waitUntil([&] { return d.lastDialog(res::kResetWaitDialog).ended(); });
    rig.searchNow().menu(res::kCmdExit);

    rig.run();
    d.requireScriptDone();
    // 221 marks a terminal ended by a reset; leaving it by its button gives 220.
    EXPECT_EQ(d.lastDialog(res::kTerminalDialog).result(), 221);
    EXPECT_EQ(countOf(rig.heard(), "&349\r"), 1);
    EXPECT_EQ(countOf(rig.heard(), "&679\r"), 0);
}

}  // namespace
}  // namespace rxq
