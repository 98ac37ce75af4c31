// The pure numbering core: the number typed, the download codes, the automatic numbering step and
// the confirm checks of the settings dialog.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sensordata/auto_sort.h"
#include "sensordata/numbering.h"

namespace rxq {
namespace {

// The expected number is 0 in each refused row, because the test compares the number for refused
// text too, not just the status.
struct EntryCase {
    const char* text;
    NumberEntryStatus status;
    int number;
};

TEST(NumberEntry, ReadsUnsignedDecimalUpTo64)
{
    // The rows separate two kinds of refusal. 65, 300 and 4294967295 are read as numbers and then
    // found above 64, while 4294967296, one past the largest unsigned 32-bit value, counts as no
    // number at all, like a sign, a trailing letter, an inner space or empty text. Outer spaces
    // are dropped and a leading zero stays decimal, so " 07 " gives 7.
    const EntryCase cases[] = {
        {"64", NumberEntryStatus::Accepted, 64},   {"0", NumberEntryStatus::Accepted, 0},
        {" 07 ", NumberEntryStatus::Accepted, 7},  {"65", NumberEntryStatus::AboveRange, 0},
        {"300", NumberEntryStatus::AboveRange, 0}, {"4294967295", NumberEntryStatus::AboveRange, 0},
        {"", NumberEntryStatus::NotANumber, 0},    {"4294967296", NumberEntryStatus::NotANumber, 0},
        {"-1", NumberEntryStatus::NotANumber, 0},  {"1a", NumberEntryStatus::NotANumber, 0},
        {"1 2", NumberEntryStatus::NotANumber, 0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberEntry e = readNumberEntry(c.text);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.number, c.number);
    }
}

// Gives each of the count sensors the number 9 as both loaded and edited value, so a restored
// number (9) is easy to tell from a new one. The lines differ only in their index, as in
// "01(09)->28 00 ", and carry no "--" suffix yet. The caller owns the tables.
std::unique_ptr<SensorTables> tablesWithLines(int count)
{
    auto t = std::make_unique<SensorTables>();
    for (int i = 0; i < count; ++i) {
        t->idListText[static_cast<size_t>(i)] = twoDigits(i) + "(09)->28 00 ";
        t->loadedNumbers[static_cast<size_t>(i)] = 9;
        t->editedNumbers[static_cast<size_t>(i)] = 9;
    }
    return t;
}

TEST(NumberEntry, SetShowsTheNewNumberAndCancelRestoresTheModulesNumber)
{
    auto t = tablesWithLines(3);
    // The new number is appended as "--04" while the "(09)" stays, since that is still what the
    // module holds.
    EXPECT_EQ(setNumber(*t, 1, 4), "01(09)->28 00 --04");
    EXPECT_EQ(t->numberChanged[1], 1);
    EXPECT_EQ(t->editedNumbers[1], 4);
    // Cancelling drops the suffix, clears the mark and takes the number back from loadedNumbers,
    // here 9.
    EXPECT_EQ(cancelNumber(*t, 1), "01(09)->28 00 ");
    EXPECT_EQ(t->numberChanged[1], 0);
    EXPECT_EQ(t->editedNumbers[1], 9);
}

TEST(NumberCode, FollowsTheMarksAndTheUnchangedAnswer)
{
    auto t = tablesWithLines(4);
    setNumber(*t, 0, 0);
    setNumber(*t, 1, 64);
    setNumber(*t, 2, 9);  // its own number again
    // Sensor 3 is not marked.
    const std::vector<uint8_t> withoutUnchanged{0x10, 0x50, 0x88, 0x88};
    // A marked number n is coded as 0x10 + n: 0 gives 0x10, 9 gives 0x19 and 64 gives 0x50. An
    // entry with nothing to send gets 0x88, which would be the number 120 and so cannot collide
    // with 0 to 64. Only sensor 2 differs between the two lists, because its marked number equals
    // the loaded one.
    const std::vector<uint8_t> withUnchanged{0x10, 0x50, 0x19, 0x88};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(numberCode(*t, i, false), withoutUnchanged[static_cast<size_t>(i)]);
        EXPECT_EQ(numberCode(*t, i, true), withUnchanged[static_cast<size_t>(i)]);
    }
    // A number out of range that came from the module is never sent back.
    t->loadedNumbers[3] = t->editedNumbers[3] = 200;
    // The mark is set directly and the unchanged answer is true, so neither a missing mark nor the
    // equal numbers can explain the result. The range check alone has to hold back 200.
    t->numberChanged[3] = 1;
    EXPECT_EQ(numberCode(*t, 3, true), kNoChangeCode);
}

// One refresh of automatic numbering over passes of sort values (nullopt: failed reading).
struct SortRun {
    // The settings go in before startSortRefresh, because that call starts the numbering afresh
    // only while it is enabled. Direction 1 triggers on rising and 0 on falling values. The
    // threshold keeps its default, and the tests here count on it being 32.0.
    explicit SortRun(int direction, uint8_t start = 0, uint8_t end = 2) : t(tablesWithLines(3))
    {
        t->autoSort.autoSortEnabled = true;
        t->autoSort.sortDirection = direction;
        t->autoSort.sortStart = start;
        t->autoSort.sortEnd = end;
        startSortRefresh(*t);
    }
    // The numbers handed out in the pass, as "index:number", and whether it stopped the refresh.
    std::string pass(const std::vector<std::optional<float>>& values)
    {
        std::string out;
        // The top line starts at 0 in each pass and is handed from step to step, whereas marks,
        // numbers and the next number live in the tables and last from one pass to the next.
        int top = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const AutoSortOutcome o = autoSortStep(*t, static_cast<int>(i), values[i], top);
            top = o.topLine;
            if (o.number)
                out += std::to_string(i) + ":" + twoDigits(*o.number) + " ";
            // The loop goes on after a stop, so a number wrongly handed out later in the same pass
            // would show up behind "stop" in the text.
            if (o.stopRefresh)
                out += "stop";
        }
        return out;
    }
    std::unique_ptr<SensorTables> t;
};

TEST(AutoSortStep, RisingTriggerNumbersInCrossingOrderAndStopsAfterTheLast)
{
    SortRun run(1);
    EXPECT_EQ(run.pass({25.0f, 25.0f, 25.0f}), "");
    EXPECT_EQ(run.pass({25.0f, 25.0f, 33.0f}), "2:00 ");
    // Sensor 2 is still above the threshold but already has its number, so only sensor 0 takes the
    // next one.
    EXPECT_EQ(run.pass({33.0f, 25.0f, 33.0f}), "0:01 ");
    EXPECT_EQ(run.pass({33.0f, 32.0f, 33.0f}), "");  // 32.0 is not above the threshold
    // 02 is the end set for this run, so handing it out also asks for the refresh to stop.
    EXPECT_EQ(run.pass({33.0f, 32.5f, 33.0f}), "1:02 stop");
    EXPECT_EQ(run.t->editedNumbers[2], 0);
    EXPECT_EQ(run.t->editedNumbers[0], 1);
    EXPECT_EQ(run.t->editedNumbers[1], 2);
}

TEST(AutoSortStep, FallingTriggerStopsAfterTheLastNumberToo)
{
    SortRun run(0);
    EXPECT_EQ(run.pass({31.0f, 40.0f, 40.0f}), "0:00 ");
    EXPECT_EQ(run.pass({31.0f, 40.0f, 10.0f}), "2:01 ");
    // 31.9 is just below 32.0, which is enough for the falling direction. Sensors 0 and 2 stay
    // below it without being numbered again.
    EXPECT_EQ(run.pass({31.0f, 31.9f, 10.0f}), "1:02 stop");
}

TEST(AutoSortStep, NoNumberBeyondTheEndInThePassThatUsesItUp)
{
    // With start and end both 0 there is a single number to give, although all three sensors cross
    // in the same pass.
    SortRun run(1, 0, 0);
    EXPECT_EQ(run.pass({33.0f, 33.0f, 33.0f}), "0:00 stop");
    EXPECT_EQ(run.t->numberChanged[1], 0);
    EXPECT_EQ(run.t->numberChanged[2], 0);
}

TEST(AutoSortStep, BelowTheStartIndexIsHighlightedButNotNumbered)
{
    SortRun run(1, 1, 2);
    const AutoSortOutcome o = autoSortStep(*run.t, 0, 40.0f, 0);
    EXPECT_TRUE(o.triggered);
    EXPECT_FALSE(o.number);
    EXPECT_TRUE(run.t->sortFollow);
    // Sensor 0 crosses again without using up a number. Sensor 1 gets 01 and not 00, because
    // counting begins at the start value.
    EXPECT_EQ(run.pass({40.0f, 40.0f, 25.0f}), "1:01 ");
}

TEST(AutoSortStep, AFailedReadingIsNeverNumberedAndDropsTheFollow)
{
    SortRun run(1);
    // This crossing sets the follow first, so that the failed reading after it has something to
    // drop.
    const AutoSortOutcome crossed = autoSortStep(*run.t, 0, 40.0f, 0);
    EXPECT_EQ(crossed.topLine, 0);
    const AutoSortOutcome failed = autoSortStep(*run.t, 1, std::nullopt, 0);
    EXPECT_FALSE(failed.triggered);
    EXPECT_FALSE(failed.number);
    EXPECT_FALSE(run.t->sortFollow);
    EXPECT_EQ(run.t->numberChanged[1], 0);
}

TEST(AutoSortStep, ARefreshStartNumbersAfreshOnlyWhenEnabled)
{
    SortRun run(1);
    // Sensor 0 takes number 0 here, which leaves a mark and an advanced counter for the next
    // refresh start to clear.
    run.pass({40.0f, 25.0f, 25.0f});
    startSortRefresh(*run.t);
    EXPECT_EQ(run.t->numberChanged[0], 0);
    EXPECT_EQ(run.t->nextSortNumber, 0);
    setNumber(*run.t, 1, 5);
    run.t->autoSort.autoSortEnabled = false;
    startSortRefresh(*run.t);
    EXPECT_EQ(run.t->numberChanged[1], 1);  // a hand-set number survives a plain refresh
}

TEST(AutoSortStep, AppliesOnlyToSensorChannelsWithTheNumberingEnabled)
{
    auto t = std::make_unique<SensorTables>();
    t->autoSort.autoSortEnabled = true;
    ModuleRecord m;
    m.typeCode = 0x80;
    EXPECT_TRUE(autoSortApplies(m, *t));
    m.modelCode = 5786;
    // For model 5786 the answer depends on the selected channel: channel 1 is refused and channel
    // 0 accepted, with the same record.
    t->selectedChannel = 1;
    EXPECT_FALSE(autoSortApplies(m, *t));
    t->selectedChannel = 0;
    EXPECT_TRUE(autoSortApplies(m, *t));
    ModuleRecord io;  // a 6184 whose type code is outside 128..131
    io.modelCode = 6184;
    io.typeCode = 0x84;
    EXPECT_FALSE(autoSortApplies(io, *t));
    ModuleRecord mixed;
    mixed.modelCode = 6245;
    mixed.typeCode = 0x86;
    // Type code 0x86 (134) is outside 128..131 as well, yet this module is accepted because its
    // selected channel is marked as a sensor channel.
    t->sensorChannel[0] = 1;
    EXPECT_TRUE(autoSortApplies(mixed, *t));
    t->selectedChannel = kAllChannels;
    EXPECT_FALSE(autoSortApplies(m, *t));
    // Channel 0 is selected again so that the cleared enable flag is the only reason left for the
    // refusal.
    t->selectedChannel = 0;
    t->autoSort.autoSortEnabled = false;
    EXPECT_FALSE(autoSortApplies(m, *t));
}

TEST(AutoSortThreshold, TextAndStepsWithinTheLimits)
{
    EXPECT_EQ(thresholdText(32.0f), "+32.0℃");
    EXPECT_EQ(thresholdText(-5.0f), "-5.0℃");
    EXPECT_EQ(thresholdText(0.0f), "+0.0℃");
    // One step is one degree, and a step at the limit of +60 or -30 leaves the value where it is.
    EXPECT_EQ(raiseThreshold(59.0f), 60.0f);
    EXPECT_EQ(raiseThreshold(60.0f), 60.0f);
    EXPECT_EQ(lowerThreshold(-29.0f), -30.0f);
    EXPECT_EQ(lowerThreshold(-30.0f), -30.0f);
}

struct ConfirmCase {
    const char* name;
    const char* start;
    const char* end;
    AutoSortCheck check;
    int sortStart;  // afterwards
    int sortEnd;
};

TEST(AutoSortConfirmChecks, InTheirOrder)
{
    // Channel of 10 sensors; stored before: start 2, end 5.
    const ConfirmCase cases[] = {
        {"confirmed", "1", "8", AutoSortCheck::Confirmed, 1, 8},
        {"start no number", "x", "8", AutoSortCheck::StartNotANumber, 2, 5},
        {"start at count", "10", "8", AutoSortCheck::StartOutOfRange, 2, 5},
        {"start above stored end", "6", "8", AutoSortCheck::StartOutOfRange, 2, 5},
        {"end no number", "3", "", AutoSortCheck::EndNotANumber, 3, 5},
        {"end at count", "3", "10", AutoSortCheck::EndOutOfRange, 3, 9},
        {"end below start", "4", "3", AutoSortCheck::EndBelowStart, 4, 5},
    };
    // The start is checked and stored before the end is looked at. So "6" with "8" fails against
    // the stored end 5, and a refused end still leaves the new start behind: "3" with "" ends as 3
    // and 5. An end at or past the count is reported but also set to the last index, so "10"
    // becomes 9, while an end below the start leaves the stored end alone.
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.name);
        AutoSortSettings s;
        s.sortStart = 2;
        s.sortEnd = 5;
        // The first two values are the rising choice (false, so direction 0) and the enable tick.
        // 10 is the sensor count, which makes 9 the last valid index.
        const AutoSortConfirm r = confirmAutoSort(s, {false, true, c.start, c.end}, 10);
        EXPECT_EQ(r.check, c.check);
        EXPECT_EQ(s.sortStart, c.sortStart);
        EXPECT_EQ(s.sortEnd, c.sortEnd);
        // Direction and enable are taken whatever the checks say.
        EXPECT_EQ(s.sortDirection, 0);
        EXPECT_TRUE(s.autoSortEnabled);
    }
    EXPECT_EQ(autoSortCheckMessage(AutoSortCheck::StartNotANumber), " 字符输入错误!");
    EXPECT_EQ(autoSortCheckMessage(AutoSortCheck::StartOutOfRange), " 起始序号输入超范围!");
    EXPECT_EQ(autoSortCheckMessage(AutoSortCheck::EndOutOfRange), " 终止序号输入超范围!,系统将设定其为: 终止序号!");
    EXPECT_EQ(autoSortCheckMessage(AutoSortCheck::EndBelowStart), " 终止序号输入 < 起始序号!");
}

}  // namespace
}  // namespace rxq
