// The search dialog's progress bar and line: the address reached and the time left at the pace so
// far, then the parameter reads counted.
#include <gtest/gtest.h>

#include "modules/search_dialog.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"
#include "app_rig.h"

namespace rxq {
namespace {

namespace res = resources;

// Pins the estimate and the two line formats as plain functions, with no dialog or clock involved.
TEST(SearchProgress, TimeLeftAtThePaceSoFar)
{
    // The time left is elapsed * (256 - probed) / probed: 192 probes in 600 ms leave 600 * 64 /
    // 192 = 200 ms. With nothing probed there is no pace to divide by, and past 256 nothing
    // remains, so both ends give 0.
    struct Case {
        int probed;
        int64_t elapsedMs;
        int leftMs;
    } cases[] = {{0, 0, 0}, {1, 100, 25500}, {128, 30000, 30000}, {192, 600, 200}, {256, 62000, 0}, {300, 5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(searchTimeLeftMs(c.probed, c.elapsedMs), c.leftMs) << c.probed;
    EXPECT_EQ(searchProgressLine(0x5A, 41000), "已到 5AH, 约剩 41 秒");
    // Part seconds round up, so 40001 ms reads 41 just as the full 41000 does.
    EXPECT_EQ(searchProgressLine(0x5A, 40001), "已到 5AH, 约剩 41 秒");
    EXPECT_EQ(searchProgressLine(0xFF, 0), "已到 FFH, 约剩 0 秒");
    // The index passed in counts from zero and the line shows it plus one, so 2 of 11 reads 3/11.
    EXPECT_EQ(readProgressLine(2, 11), "正在读取模块参数: 3/11");
}

TEST(SearchProgress, TheBarFollowsTheProbesAndTheLineTheReads)
{
    testrig::AppRig rig;
    auto& d = rig.desktop;
    struct Seen {
        int progress;
        int max;
        std::string line;
        int64_t at;
    };
    std::vector<Seen> seen;
    int64_t startedAt = 0;
    d.expectMessage("通讯配置读取错误")
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .inspect([&](ui::testing::ScriptedDialog& s) {
            EXPECT_EQ(s.control(kSearchProgressBar).progress, 0);
            EXPECT_EQ(s.control(kSearchProgressBar).progressMax, 256);
            // Taken just before the click on start, as the origin for the pace check at half way.
            startedAt = rig.clock.nowMs();
        })
        .click(res::kSearchStart)
        .waitUntil([&] {
            // There may be no top dialog, or a different one, at a poll; only polls with the
            // search dialog on top give a sample.
            auto* top = d.topDialog();
            if (top && top->templateId() == res::kSearchDialog) {
                const auto& bar = top->control(kSearchProgressBar);
                seen.push_back({bar.progress, bar.progressMax, top->text(kSearchProgressText), rig.clock.nowMs()});
            }
            return d.lastDialog(res::kSearchDialog).ended();
        })
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    // Must stop the test here, as the loop below would pass on an empty list.
    ASSERT_GT(seen.size(), 200u);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1].progress, seen[i].progress);
    // Half way through, the time left is the time taken so far.
    const auto half = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.progress == 128; });
    ASSERT_NE(half, seen.end());
    // 128 probes cover 00H to 7FH, so 7FH is the address reached, and 128 are still to come.
    EXPECT_EQ(half->line, searchProgressLine(0x7F, static_cast<int>(half->at - startedAt)));
    const auto& last = d.lastDialog(res::kSearchDialog);
    EXPECT_EQ(last.control(kSearchProgressBar).progress, 256);
    EXPECT_EQ(last.text(kSearchProgressText), "正在读取模块参数: 13/13");
}

}  // namespace
}  // namespace rxq
