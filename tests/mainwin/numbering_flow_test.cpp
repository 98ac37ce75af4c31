// The whole numbering flow through the main window on the virtual clock: the data display numbers
// three sensors automatically while the simulator warms them one after the other, the download
// hands over to the reset countdown and the search, and the data display then shows the module's
// new numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app_rig.h"
#include "resources/auto_sort_dialog_125.h"
#include "resources/comm_dialog_1008.h"
#include "resources/data_display_dialog_111.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "resources/terminal_reset_dialogs.h"

namespace rxq {
namespace {

namespace res = resources;
using testrig::AppRig;
using ui::testing::ScriptedDialog;
using ui::testing::ScriptedMainWindow;

// One module, three sensors all numbered 9 (so the module warns of duplicates), at 25 degrees.
constexpr const char* kThreeSensors = R"({"baud": 9600, "modules": [
    {"address": "0x05", "model": 5586, "type": "0x80", "workMode": "search", "channels": [{"units": [
        {"family": "0x28", "number": 9, "temperature": 25.0},
        {"family": "0x28", "number": 9, "temperature": 25.0},
        {"family": "0x28", "number": 9, "temperature": 25.0}]}]}]})";

bool endsWith(const std::string& s, const std::string& tail)
{
    // The size test must come first: with a longer tail the unsigned subtraction would wrap and
    // compare would throw std::out_of_range.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Sensors are warmed in the order 2, 0, 1 and numbers are handed out from 0, so sensor 2 gets 00,
// sensor 0 gets 01 and sensor 1 gets 02. As this differs from list order, numbering by position
// would fail the checks.
TEST(NumberingFlow, AutoNumberDownloadResetSearchAndSeeTheNewNumbers)
{
    AppRig rig(testrig::inlineBus(kThreeSensors));
    rig.writeSettings({1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0});  // COM1, 9600, RS-232
    auto& d = rig.desktop;
    auto warm = [&rig](int index) {
        // The returned step runs later, from rig.run(), so index is captured by value; a reference
        // to warm's parameter would dangle by then. The rig itself outlives the script.
        return [&rig, index](ScriptedDialog&) { rig.sim->bus().setTemperature({0x05, 0, index}, 36.0); };
    };
    // The dialog is looked up afresh on each call, so waitUntil sees the current text on every
    // poll. The index is unchecked and must name an existing line.
    auto idLine = [&d](int index) { return d.lastDialog(res::kDataDisplayDialog).lines(res::kDataIdList)[static_cast<size_t>(index)]; };

    // This chain only queues steps; nothing happens until rig.run(). Order matters: the search has
    // to end before the data display is opened, and the range 0 to 2 gives exactly one number per
    // sensor.
    d.menu(res::kCmdCommSettings).onScreen(res::kCommDialog).click(res::kCommOpen)
        .onScreen(res::kSearchDialog).click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdData)
        .expectMessage("此模块某通道有警告!")  // the duplicate numbers
        .onScreen(res::kDataDisplayDialog)
        .click(res::kDataSortSettings)
        .onScreen(res::kAutoSortDialog)
        .click(res::kAutoSortEnabled)
        .type(res::kAutoSortStart, "0")
        .type(res::kAutoSortEnd, "2")
        .click(res::kAutoSortConfirm)
        .onScreen(res::kDataDisplayDialog)
        .click(res::kDataRefreshStart)
        .waitMs(4000)
        .inspect(warm(2))
        .waitMs(4000)
        .inspect(warm(0))
        .waitMs(4000)
        .inspect([&](ScriptedDialog& s) {
            EXPECT_TRUE(endsWith(s.lines(res::kDataIdList)[2], "--00")) << s.lines(res::kDataIdList)[2];
            EXPECT_TRUE(endsWith(s.lines(res::kDataIdList)[0], "--01")) << s.lines(res::kDataIdList)[0];
            // With one sensor still cold the range is not used up, so the period control stays
            // disabled. The same control is checked again once the third number has been given.
            EXPECT_FALSE(s.isEnabled(res::kDataPeriod0 + 1));  // still refreshing
        })
        .inspect(warm(1))
        .waitUntil([&] { return endsWith(idLine(1), "--02"); }, 10000, "the third number")
        .waitMs(3000)
        .inspect([](ScriptedDialog& s) {
            EXPECT_TRUE(s.isEnabled(res::kDataPeriod0 + 1));  // the refresh stopped by itself
        })
        .click(res::kDataNumberDownload)
        .expectMessage("确定要下载新编码？", "系统提示", std::nullopt, ui::Answer::Ok)
        .expectMessage("是否要下载未作该修改的编码?", "系统提示", ui::Icon::Warning, ui::Answer::No)
        .expectMessage("下载成功!,新编码须复位后才可生效!", "系统提示", std::nullopt, ui::Answer::Ok)
        .onScreen(res::kResetWaitDialog)
        .waitUntil([&] { return d.lastDialog(res::kResetWaitDialog).ended(); })
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdData)
        .onScreen(res::kDataDisplayDialog)
        .inspect([](ScriptedDialog& s) {
            // Each line starts with the list index, then the module's number in brackets, so index
            // 0 with number 1 reads "00(01)->". These eight characters now come from a new search,
            // after the reset that makes downloaded numbers take effect.
            const auto lines = s.lines(res::kDataIdList);
            // The size is asserted before indexing. A failure returns from this lambda only, so
            // the remaining steps still run.
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[0].substr(0, 8), "00(01)->");
            EXPECT_EQ(lines[1].substr(0, 8), "01(02)->");
            EXPECT_EQ(lines[2].substr(0, 8), "02(00)->");
        })
        .click(res::kDataSave)
        .click(res::kDataExit)
        .onScreen(0)
        .menu(res::kCmdExit);
    rig.run();
    // Checked after the run, so that a script that stopped early cannot pass just because its
    // later expectations were never reached.
    d.requireScriptDone();
    EXPECT_EQ(d.lastDialog(res::kDataDisplayDialog).result(), 1023);
    // Binary mode keeps the line endings as written, which the search for "\r\n" relies on. If the
    // file is missing the string is empty and the check below fails.
    const std::string file = [&] {
        std::ifstream f(rig.dir.path / "model05.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    // The leading line break ties the match to the start of a line, so the saved entry for sensor
    // 2 must carry its new number 00 and not the original 9.
    EXPECT_NE(file.find("\r\n02(00)->28 "), std::string::npos) << file;
}

}  // namespace
}  // namespace rxq
