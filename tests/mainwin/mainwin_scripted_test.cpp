// The main window played by a scripted operator: start-up, menus, the search and the map, the
// retry question after a stop, and the settings saved at close.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "mainwin/main_window_rules.h"
#include "mainwin/module_map.h"
#include "resources/comm_dialog_1008.h"
#include "resources/icons.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "app_rig.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::AppRig;
using ui::Answer;
using ui::Icon;
using ui::testing::ScriptedMainWindow;

// Checks the main window from start-up to close: title, menus, fault texts, search, module map and
// saved settings. Tests with a rig first queue operator steps and expected messages on the
// scripted desktop, then call run(), which plays them against the App in that order. Queued
// lambdas therefore execute inside run(), and what they capture by reference must live until it
// returns. Results that outlast the window, such as the module table, the link flag and the
// settings file, are read from the rig afterwards. The title and fault text tests call their
// functions directly.
constexpr const char* kLoadFailed = "通讯配置读取错误，调用缺省配置!";
// Commands that expectMenus wants grayed while the link is closed and enabled while it is open.
constexpr int kLinkCommands[] = {101, 102, 103, 105, 106, 107, 109};

const std::vector<uint8_t> kSavedDefaults{1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};

// Settings and exit must be enabled in both states, or a closed link could not be opened from the
// menu. The command number is streamed into a failure to tell which entry was wrong.
void expectMenus(ScriptedMainWindow& w, bool linkOpen)
{
    EXPECT_TRUE(w.isMenuEnabled(res::kCmdCommSettings));
    EXPECT_TRUE(w.isMenuEnabled(res::kCmdExit));
    for (int c : kLinkCommands)
        EXPECT_EQ(w.isMenuEnabled(c), linkOpen) << c;
}

TEST(MainWindowTitle, ByLinkAndConverter)
{
    LinkSettings s;
    s.comPort = 3;
    s.baudIndex = 4;
    EXPECT_EQ(windowTitle(s, false), "RXQ5300 WIN9x/XP  V2.89  2010.09.03");
    EXPECT_EQ(windowTitle(s, true), "RXQ5300 WIN9x/XP  V2.89  2010.09.03  COM3,Baud38400 [RXQxxx]");
    // comPort is still 3 here, yet the network title shows NET-RW in its place. Baud index 0 gives
    // 2400, as index 4 gave 38400 above.
    s.converterKind = ConverterKind::NetTo485;
    s.baudIndex = 0;
    EXPECT_EQ(windowTitle(s, true), "RXQ5300 WIN9x/XP  V2.89  2010.09.03  NET-RW,Baud2400 [RXQxxxNET]");
}

TEST(MainWindowFaultWarning, ChosenByTheMasks)
{
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this phrase. The first mask selects the error wording, the second the warning wording.
    EXPECT_EQ(faultWarningText(0x01, 0x00).rfind("此模块某通道有错误! ", 0), 0u);
    EXPECT_EQ(faultWarningText(0x00, 0x02).rfind("此模块某通道有警告! ", 0), 0u);
    EXPECT_EQ(faultWarningText(0x01, 0x02).rfind("此模块某通道有错误(或警告)! ", 0), 0u);
    // With neither mask set, the text falls back to the one used when both are set.
    EXPECT_EQ(faultWarningText(0x00, 0x00), faultWarningText(0x01, 0x02));
    // Bit 0x80 alone raises no warning, while 0x01 does.
    EXPECT_FALSE(faultNeedsWarning(0x80));
    EXPECT_FALSE(faultNeedsWarning(0x00));
    EXPECT_TRUE(faultNeedsWarning(0x01));
}

struct StartCase {
    const char* name;
    // With no value no file is written, which plays a first start.
    std::optional<std::vector<uint8_t>> file;
    // Decides whether the script expects the load message before the window is inspected.
    bool loadFails;
    int comPort;
    int baudIndex;
    ConverterKind kind;
    std::string hostText;
};

// Test lists show the case's name, not its bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class MainWindowStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(MainWindowStart, LoadsOrFallsBackToDefaults)
{
    const StartCase& c = GetParam();
    AppRig rig;
    // The App is already built, but it reads its settings in run(), so a file written here is
    // still found.
    if (c.file)
        rig.writeSettings(*c.file);
    // Expected messages are matched in script order, so this one has to be queued ahead of the
    // window inspection.
    if (c.loadFails)
        rig.desktop.expectMessage(kLoadFailed, "系统提示");
    rig.desktop.inspectMain([&](ScriptedMainWindow& w) {
        EXPECT_EQ(w.title(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03");
        expectMenus(w, false);
    });
    rig.desktop.closeBox();
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.app.settings.comPort, c.comPort);
    EXPECT_EQ(rig.app.settings.baudIndex, c.baudIndex);
    EXPECT_EQ(rig.app.settings.converterKind, c.kind);
    EXPECT_EQ(rig.app.state.gatewayHostText, c.hostText);
    EXPECT_EQ(rig.app.state.startDirectory, rig.dir.path.string());
    EXPECT_FALSE(rig.app.state.linkOpen);
}

// "Short" has eleven bytes instead of twelve, and "ConverterOutOfRange" holds kind 9. Both also
// carry port 3 and baud index 4 but must end with 1 and 2, which shows that a refused file leaves
// none of its values behind. "Good" differs from them only in being complete and in range.
INSTANTIATE_TEST_SUITE_P(
    Files, MainWindowStart,
    ::testing::Values(
        StartCase{"Missing", std::nullopt, true, 1, 2, ConverterKind::Rs232To485, ""},
        StartCase{"Short", std::vector<uint8_t>{3, 4, 4, 0, 10, 0, 0, 5, 0x11, 0x27, 2}, true, 1, 2,
                  ConverterKind::Rs232To485, ""},
        StartCase{"ConverterOutOfRange", std::vector<uint8_t>{3, 4, 9, 0, 10, 0, 0, 5, 0x11, 0x27, 2, 0}, true, 1, 2,
                  ConverterKind::Rs232To485, ""},
        StartCase{"Good", std::vector<uint8_t>{3, 4, 4, 0, 10, 0, 0, 5, 0x11, 0x27, 2, 0}, false, 3, 4,
                  ConverterKind::NetTo485, "10.0.0.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterized cases run under the suite name Files/MainWindowStart, so this plain test can
// share the name without a clash.
TEST(MainWindowStart, NarrowScreenQuitsWithoutTouchingTheSettings)
{
    AppRig rig;
    // The size must be set before run(). The script then needs no closing step, because the
    // program ends by itself after the message.
    rig.desktop.setScreenSize(640, 480);
    rig.desktop.expectMessage("Your Screen size must > 800 X 600!", "错误提示!");
    EXPECT_EQ(rig.run(), 0);
    EXPECT_EQ(rig.desktop.beeps(), (std::vector<ui::BeepKind>{ui::BeepKind::Warning}));
    EXPECT_FALSE(rig.readSettings().has_value());
}

TEST(MainWindowClose, SavesTheTwelveBytesOnce)
{
    // A start directory that cannot hold the file: the failure is reported once, not twice.
    AppRig rig;
    // The subdirectory "gone" is never created, so loading at start and saving at exit both fail.
    rig.app.platform.currentDirectory = (rig.dir.path / "gone").string();
    rig.desktop.expectMessage(kLoadFailed).menu(res::kCmdExit).expectMessage("通讯口配置保存错误!", "错误提示!");
    EXPECT_EQ(rig.run(), 0);
    rig.desktop.requireScriptDone();

    // Both rigs name their directory after the running test, so this one clears and reuses the
    // first rig's path. The first run has to be finished by now.
    AppRig saved;
    saved.desktop.expectMessage(kLoadFailed).closeBox();
    EXPECT_EQ(saved.run(), 0);
    EXPECT_EQ(saved.readSettings(), kSavedDefaults);
}

// Every opaque pixel of the icon is on the canvas at p.
bool iconAt(ui::testing::RasterCanvas& canvas, int iconId, ui::Point p)
{
    // Pixels with an alpha below 0xFF are skipped, since what shows there depends on what lies
    // beneath the icon.
    const ui::Image icon = resources::moduleIcon(iconId);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            if ((icon.at(x, y) >> 24) == 0xFF && ui::argb(canvas.pixel(p.x + x, p.y + y)) != icon.at(x, y))
                return false;
    return true;
}

TEST(MainWindowSearch, OpenSearchSeeTheMapSelectAndExit)
{
    AppRig rig;
    auto& d = rig.desktop;
    // Addresses and models run in parallel: index i is also the slot number, because the search
    // fills the map in ascending address order.
    const std::vector<uint8_t> addresses{0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9A, 0xAB, 0xBC, 0xF0};
    const std::vector<int> models{5586, 5584, 5585, 5784, 5786, 6183, 6184, 6243, 6245, 6281, 5884, 5886, 5583};
    std::vector<std::pair<std::string, std::string>> progress;  // (edit 302, edit 303) as they went

    d.expectMessage(kLoadFailed)
        .menu(res::kCmdCommSettings)
        .onScreen(res::kCommDialog)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .inspect([](ui::testing::ScriptedDialog& s) {
            EXPECT_EQ(s.text(res::kSearchAddress), " 00");
            EXPECT_EQ(s.text(res::kSearchFound), " 00");
            EXPECT_EQ(s.focus(), res::kSearchStart);
        })
        .inspectMain([](ScriptedMainWindow& w) {
            expectMenus(w, true);
            EXPECT_EQ(w.title(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03  COM1,Baud9600 [RXQxxx]");
        })
        .click(res::kSearchStart)
        .waitUntil([&] {
            // The wait condition doubles as a sampler: it records both edits each time it is
            // evaluated and ends the wait once the second module, 12H, is in the table.
            auto* top = d.topDialog();
            if (top && top->templateId() == res::kSearchDialog)
                progress.emplace_back(top->text(res::kSearchAddress), top->text(res::kSearchFound));
            return rig.app.modules.moduleCount == 2;
        })
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow& w) {
            auto& c = w.raster();
            for (size_t i = 0; i < addresses.size(); ++i) {
                const int slot = static_cast<int>(i);
                // After a search slot 0 is the current module, so it alone has the current icon
                // and a red label.
                EXPECT_TRUE(iconAt(c, mapIconId(models[i], i == 0), cellOrigin(slot))) << i;
                const ui::Point l = labelOrigin(slot);
                EXPECT_EQ(c.textsAt(l.x, l.y), (std::vector<ui::testing::TextRecord>{
                                                   {l.x, l.y, moduleLabel(addresses[i]), i == 0 ? ui::kRed : ui::kBlack}}))
                    << i;
            }
            // One text per module in total, so no label was left over or drawn twice.
            EXPECT_EQ(c.texts().size(), addresses.size());
        })
        .mouseDown(102 + 10, 102 + 31)  // slot 9
        .inspectMain([&](ScriptedMainWindow& w) {
            // The icon number is written out instead of taken from mapIconId, so this check does
            // not depend on that function.
            EXPECT_TRUE(iconAt(w.raster(), 159, cellOrigin(9)));  // 6281, current look
            EXPECT_TRUE(iconAt(w.raster(), mapIconId(5586, false), cellOrigin(0)));
            // Slot 9 lies in the second row and second column: labels are 82 pixels apart, from 20
            // to 102 across and from 60 to 142 down, with eight slots to a row.
            EXPECT_EQ(w.raster().textsAt(102, 142).at(0).color, ui::kRed);
            EXPECT_EQ(w.raster().textsAt(20, 60).at(0).color, ui::kBlack);
        })
        .mouseDown(700, 30)  // beside every icon: the selection stays
        .menu(res::kCmdExit);

    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    // A search that runs through to address FF ends with 101; a stopped or broken one ends with
    // 301, as the tests below show.
    EXPECT_EQ(d.lastDialog(res::kSearchDialog).result(), 101);
    EXPECT_EQ(d.lastDialog(res::kSearchDialog).text(res::kSearchAddress), " FF");
    EXPECT_EQ(d.lastDialog(res::kSearchDialog).text(res::kSearchFound), " 13");
    using Shown = std::pair<std::string, std::string>;
    // The found count lags the address until a module answers: at 11H just one is known, and at
    // 12H the second has been added.
    EXPECT_NE(std::find(progress.begin(), progress.end(), Shown{" 11", " 01"}), progress.end());
    EXPECT_EQ(progress.back(), (Shown{" 12", " 02"}));
    EXPECT_EQ(rig.app.modules.moduleCount, 13);
    EXPECT_TRUE(rig.app.modules.modulesReady);
    EXPECT_EQ(rig.app.modules.currentModule, 9);
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(rig.app.modules.slots[i].modelCode, models[i]) << i;
    EXPECT_FALSE(rig.app.state.linkOpen);
    EXPECT_FALSE(rig.ports.isOpen(testrig::kCom1Path));
    EXPECT_EQ(rig.readSettings(), kSavedDefaults);
}

TEST(MainWindowSearch, StopReadsWhatWasFoundAndAsksAgainForASilentModule)
{
    // The module at 0x1F carries silentAfter 1: it still answers enough to be counted as found,
    // then goes quiet when its parameters are read.
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x01", "model": 5584, "type": "0x82", "channels": [{"units": [{"family": "0x28", "temperature": 20.0}]}]},
        {"address": "0x1F", "model": 5585, "type": "0x82", "faults": {"silentAfter": 1},
         "channels": [{"units": [{"family": "0x28", "temperature": 21.0}]}]}]})"));
    auto& d = rig.desktop;
    // The question gives the address in decimal, so 0x1F appears as 31, while the map labels it
    // 1FH. Yes repeats the read and brings the same question again; No ends it.
    const std::string question = "31 号模块参数未读取完毕,是否再试一次?";

    d.expectMessage(kLoadFailed)
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return rig.app.modules.moduleCount == 2; })
        .click(res::kSearchStop)
        .expectMessage(question, "系统提示", Icon::Warning, Answer::Yes)
        .expectMessage(question, "系统提示", Icon::Warning, Answer::No)
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow& w) {
            EXPECT_EQ(w.raster().textsAt(20, 60).at(0).text, "01H");
            EXPECT_EQ(w.raster().textsAt(102, 60).at(0).text, "1FH");
        })
        .closeBox();

    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(d.lastDialog(res::kSearchDialog).result(), 301);
    EXPECT_EQ(rig.app.modules.moduleCount, 2);
    // The table counts as ready even though module 31 was not fully read.
    EXPECT_TRUE(rig.app.modules.modulesReady);
    EXPECT_EQ(rig.app.modules.slots[0].modelCode, 5584);
    EXPECT_FALSE(rig.app.state.searchActive);
    // Depth 0 with at least one push means that the wait cursor was shown and fully taken back.
    EXPECT_EQ(d.waitCursorDepth(), 0);
    EXPECT_GE(d.waitCursorPushes(), 1);
}

// The converter pulled out mid-search: the dialog ends there with a message naming the link and
// the address reached, and the module found before stays on the map.
TEST(MainWindowSearch, AVanishedDeviceEndsTheSearchWithAMessage)
{
    AppRig rig(testrig::inlineBus(R"({"baud": 9600, "modules": [
        {"address": "0x03", "model": 5584, "type": "0x82", "channels": [{"units": [{"family": "0x28", "temperature": 20.0}]}]},
        {"address": "0x20", "model": 5585, "type": "0x82", "channels": [{"units": [{"family": "0x28", "temperature": 21.0}]}]}]})"));
    auto& d = rig.desktop;
    // Checked at every move of the clock: the line vanishes once the last frame written is the
    // probe for 08H. That is after 03H was found and before 20H is reached, which leaves one
    // module.
    rig.clock.onAdvance([&](int64_t) {
        if (!rig.line.writes().empty() && rig.line.writes().back().bytes == std::vector<uint8_t>{'$', '0', '8', 'M', '\r'})
            rig.line.vanish();
    });

    d.expectMessage(kLoadFailed)
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return !rig.app.state.searchActive; })
        .expectMessage("通讯连接 COM1 (/fake/com1) 已断开，请检查连接后重新打开通讯!\r\n"
                       "搜索在地址 08H 处中止，已找到的模块予以保留。",
                       "系统提示", Icon::Warning)
        .onScreen(0)
        .inspectMain([&](ScriptedMainWindow& w) { EXPECT_EQ(w.raster().textsAt(20, 60).at(0).text, "03H"); })
        .closeBox();

    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_EQ(d.lastDialog(res::kSearchDialog).result(), 301);
    ASSERT_EQ(rig.app.modules.moduleCount, 1);
    EXPECT_EQ(rig.app.modules.slots[0].address, 0x03);
    EXPECT_FALSE(rig.app.state.searchActive);
}

TEST(MainWindowLink, TheTableOutlivesTheDialogOnlyWhileTheLinkStaysOpen)
{
    AppRig rig;
    auto& d = rig.desktop;
    auto searched = [&] { return d.lastDialog(res::kSearchDialog).ended(); };
    // Returns a step for later: expected is copied because this call is over when run() executes
    // the step, while the rig is still alive and is taken by reference.
    auto count = [&](int expected) {
        return [&rig, expected](ScriptedMainWindow&) { EXPECT_EQ(rig.app.modules.moduleCount, expected); };
    };
    d.expectMessage(kLoadFailed)
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil(searched)
        .onScreen(0)
        .inspectMain(count(13))
        .menu(res::kCmdCommSettings)  // left by its exit button, the link still open: kept
        .click(res::kCommExit)
        .inspectMain(count(13))
        .menu(res::kCmdCommSettings)  // "打开" on the open link: forgotten, and a search is not asked for
        .click(res::kCommOpen)
        .expectMessage("地图上的 13 个模块将被清除", "系统提示", Icon::Question, Answer::Yes)
        .onScreen(0)
        .inspectMain(count(0))
        .menu(res::kCmdSearch)
        .click(res::kSearchStart)
        .waitUntil(searched)
        .menu(res::kCmdCommSettings)  // the link closed in the dialog: forgotten, menu grayed
        .click(res::kCommClose)
        .inspectMain([](ScriptedMainWindow& w) { expectMenus(w, false); })
        .click(res::kCommExit)
        .inspectMain(count(0))
        .netReady()
        .closeBox();
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_FALSE(rig.app.modules.modulesReady);
    EXPECT_TRUE(rig.app.state.netDataReady);
    // The second click on the open button cleared the table but opened no port, so a single open
    // is recorded.
    EXPECT_EQ(rig.ports.opened().size(), 1u);
}

}  // namespace
}  // namespace rxq
