// The number download against the simulated bus: the frames sent, the echo offset, the refused
// entries and their bound, and the numbers the module reports after its reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numbering_sim_rig.h"
#include "sensordata/number_download.h"
#include "sensordata/numbering.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

using namespace std::string_literals;
using numbering_test::SimRig;

// The log also holds the traffic of the rig's own echo test and parameter read, so the frames are
// picked by their first character: '/' for ordinary modules and '^' for mixed ones. They stay in
// the order heard. An empty frame is harmless here, as f[0] of an empty string is the null
// character.
std::vector<std::string> downloadFrames(SimRig& rig)
{
    std::vector<std::string> out;
    for (const std::string& f : rig.sim->bus().log().heardFrames())
        if (f[0] == '/' || f[0] == '^')
            out.push_back(f);
    return out;
}

// Sensor 0 gets 5 and sensor 2 gets 7; sensor 1 is marked with its own number.
void markNumbers(SimRig& rig)
{
    // The rig reads the module record but does not fill the sensor tables, so the numbers are
    // copied over before any of them is set. Sensor 1 below is given its own loaded number and
    // needs this copy.
    for (int i = 0; i < 3; ++i)
        rig.units->loadedNumbers[static_cast<size_t>(i)] = rig.units->editedNumbers[static_cast<size_t>(i)] =
            rig.module().sensorNumbers[0][static_cast<size_t>(i)];
    setNumber(*rig.units, 0, 5);
    setNumber(*rig.units, 1, rig.units->loadedNumbers[1]);
    setNumber(*rig.units, 2, 7);
}

class DownloadOnBothConverters : public ::testing::TestWithParam<const char*> {};

TEST_P(DownloadOnBothConverters, SendsTheChangedNumbersWhichTheModuleTakesAtItsReset)
{
    SimRig rig(GetParam());
    ASSERT_TRUE(rig.opened && rig.read);
    // The expected offset follows what the echo test found, so one test body serves both
    // converters.
    const bool echo = rig.state.echoPresent;
    markNumbers(rig);
    const DownloadReport report =
        sendNumberCodes(rig.link, rig.module(), 0, numberCodes(*rig.units, 3, /*downloadUnchanged=*/false));
    EXPECT_EQ(report.result(), 0);
    // After the lead character come the address "01" and the channel "0", then 0x10 + index, 0x10
    // + number and a carriage return. Sensor 0 with number 5 gives 0x10 0x15, and sensor 2 with
    // number 7 gives 0x12 0x17. Sensor 1 is skipped, as its number is unchanged.
    EXPECT_EQ(downloadFrames(rig), (std::vector<std::string>{"/010\x10\x15\r", "/010\x12\x17\r"}));
    // A download frame is 7 characters long, but with an echo the offset left in the shared link
    // state afterwards is 5.
    EXPECT_EQ(rig.state.replyOffset, echo ? 5 : 0);
    // Only entries that were sent are listed, so position 1 belongs to sensor 2.
    ASSERT_EQ(report.accepted.size(), 2u);
    EXPECT_EQ(report.accepted[1].index, 2);
    EXPECT_EQ(report.accepted[1].number, 7);

    // The module is reset and read again first, because the record still holds the numbers read
    // before the download.
    ASSERT_TRUE(rig.resetAndReread());
    EXPECT_EQ(rig.module().sensorNumbers[0][0], 5);
    EXPECT_EQ(rig.module().sensorNumbers[0][1], 1);
    EXPECT_EQ(rig.module().sensorNumbers[0][2], 7);
}

INSTANTIATE_TEST_SUITE_P(Converters, DownloadOnBothConverters, ::testing::Values("single", "echo"));

TEST(NumberDownload, TheUnchangedAnswerSendsAHandSetOwnNumber)
{
    SimRig rig("single");
    markNumbers(rig);
    sendNumberCodes(rig.link, rig.module(), 0, numberCodes(*rig.units, 3, true));
    // In the middle frame both bytes are 0x11, once for index 1 and once for number 1.
    EXPECT_EQ(downloadFrames(rig), (std::vector<std::string>{"/010\x10\x15\r", "/010\x11\x11\r", "/010\x12\x17\r"}));
}

TEST(NumberDownload, NothingMarkedSendsNothingAndSucceeds)
{
    SimRig rig("single");
    // Without any mark each code is the no-change code, even with the unchanged answer given as
    // true, and an empty download counts as success.
    const DownloadReport report = sendNumberCodes(rig.link, rig.module(), 0, numberCodes(*rig.units, 3, true));
    EXPECT_EQ(report.result(), 0);
    EXPECT_TRUE(downloadFrames(rig).empty());
}

TEST(NumberDownload, ARefusedEntryIsRepeatedBeforeTheNextOne)
{
    SimRig rig("single");
    markNumbers(rig);
    rig.simModule().faults.refuseNumberEntries = 3;
    const DownloadReport report = sendNumberCodes(rig.link, rig.module(), 0, numberCodes(*rig.units, 3, false));
    EXPECT_EQ(report.result(), 0);
    // Three refusals and the accepted fourth try make four equal frames. Only then does the entry
    // for sensor 2 follow.
    std::vector<std::string> expected(4, "/010\x10\x15\r");
    expected.push_back("/010\x12\x17\r");
    EXPECT_EQ(downloadFrames(rig), expected);
}

TEST(NumberDownload, AnEntryRefusedFourTimesFailsTheDownloadThere)
{
    SimRig rig("echo");
    markNumbers(rig);
    // One refusal more than in the test before uses up all four tries. The download ends at this
    // entry and sensor 2 is never sent.
    rig.simModule().faults.refuseNumberEntries = 4;
    const DownloadReport report = sendNumberCodes(rig.link, rig.module(), 0, numberCodes(*rig.units, 3, false));
    EXPECT_EQ(report.failure, DownloadFailure::Refused);
    EXPECT_EQ(report.failedIndex, 0);
    EXPECT_EQ(downloadFrames(rig), std::vector<std::string>(4, "/010\x10\x15\r"));
    // The offset is put back to 5 after a failure too, so a command that follows finds its reply
    // in the right place.
    EXPECT_EQ(rig.state.replyOffset, 5);
    EXPECT_EQ(downloadFailedText(report), "下载失败!,请重新下载!\r\n模块拒收序号 00 的编码!");
}

TEST(NumberDownload, ASilentModuleFailsItAndLeavesTheShortFrameOffset)
{
    SimRig rig("echo");
    markNumbers(rig);
    // The module is silenced only after the rig has been built, because the constructor needs its
    // answers to read the parameters.
    rig.sim->bus().setSilenced(0x01, true);
    const DownloadReport report = sendNumberCodes(rig.link, rig.module(), 0, numberCodes(*rig.units, 3, false));
    EXPECT_EQ(report.failure, DownloadFailure::NoAnswer);
    EXPECT_EQ(rig.state.replyOffset, 5);
    // Without an answer the text has no second line naming an index, unlike the text for a refused
    // entry.
    EXPECT_EQ(downloadFailedText(report), "下载失败!,请重新下载!");
}

TEST(NumberDownload, AMixedModuleLeadsWithACaret)
{
    SimRig rig("demo", 0x89);
    ASSERT_TRUE(rig.read);
    ASSERT_EQ(rig.module().modelCode, 6245);
    setNumber(*rig.units, 1, 3);
    // Takes channel 0 if bit 0 of the mask marks it as a sensor channel and channel 1 otherwise.
    // The expected frame is built from the same choice.
    const int sensorChannel = rig.module().sensorChannelMask & 1 ? 0 : 1;
    sendNumberCodes(rig.link, rig.module(), sensorChannel, numberCodes(*rig.units, 2, false));
    EXPECT_EQ(downloadFrames(rig), (std::vector<std::string>{"^89"s + char('0' + sensorChannel) + "\x11\x13\r"}));
}

// The download button: both questions, the download, and the notices.
struct ButtonRig {
    // The numbers are marked in the constructor, so each button test starts with two changed
    // sensors and one marked with its own number. The rig is declared before the desktop because
    // the desktop is built on the rig's clock.
    explicit ButtonRig(const char* scenario) : rig(scenario) { markNumbers(rig); }
    bool press() { return numbersDownloadButton(desktop, rig.link, rig.module(), *rig.units); }
    SimRig rig;
    ui::testing::ScriptedDesktop desktop{rig.clock};
};

TEST(DownloadButton, AsksTwiceThenDownloadsAndReportsSuccess)
{
    ButtonRig b("single");
    b.desktop.expectMessage("确定要下载新编码？", "系统提示", ui::Icon::None, ui::Answer::Ok)
        .expectMessage("是否要下载未作该修改的编码?", "系统提示", ui::Icon::Warning, ui::Answer::No)
        .expectMessage("下载成功!,新编码须复位后才可生效!", "系统提示");
    EXPECT_TRUE(b.press());
    b.desktop.requireScriptDone();
    // The answer to the second question is kept in the tables. With No, the frame for sensor 1 is
    // left out and two remain.
    EXPECT_FALSE(b.rig.units->downloadUnchanged);
    EXPECT_EQ(downloadFrames(b.rig).size(), 2u);
    // The wait cursor has to be released as often as it was set, or it would stay on after the
    // download.
    EXPECT_EQ(b.desktop.waitCursorDepth(), 0);
}

TEST(DownloadButton, CancelAtTheFirstQuestionSendsNothing)
{
    ButtonRig b("single");
    // Only one message is expected, so Cancel must also keep the second question from being asked.
    b.desktop.expectMessage("确定要下载新编码？", "系统提示", std::nullopt, ui::Answer::Cancel);
    EXPECT_FALSE(b.press());
    b.desktop.requireScriptDone();
    EXPECT_TRUE(downloadFrames(b.rig).empty());
}

TEST(DownloadButton, AFailureIsShownAndTheDialogStays)
{
    ButtonRig b("single");
    // 100 is far more than the four tries an entry gets, so the download fails at sensor 0.
    b.rig.simModule().faults.refuseNumberEntries = 100;
    b.desktop.expectMessage("确定要下载新编码？", {}, std::nullopt, ui::Answer::Ok)
        .expectMessage("是否要下载未作该修改的编码?", {}, std::nullopt, ui::Answer::Yes)
        .expectMessage("下载失败!,请重新下载!\r\n模块拒收序号 00 的编码!", "系统提示");
    EXPECT_FALSE(b.press());
    b.desktop.requireScriptDone();
    // The Yes stays stored although the download failed.
    EXPECT_TRUE(b.rig.units->downloadUnchanged);
}

TEST(DownloadButton, AnItuChannelOfAMixedModuleIsNotDownloaded)
{
    ButtonRig b("demo");
    // Only the record in the table is changed here, not the simulated module. Together with the
    // ITU mark on channel 0 this leads to the refusal, which comes after both questions and before
    // any frame is sent.
    b.rig.module().modelCode = 6245;
    b.rig.units->ituChannel[0] = 1;
    b.desktop.expectMessage("确定要下载新编码？", {}, std::nullopt, ui::Answer::Ok)
        .expectMessage("是否要下载未作该修改的编码?", {}, std::nullopt, ui::Answer::Yes)
        .expectMessage("此版本软件暂不支持 RXQ6245/6 ITU通道下载功能!");
    EXPECT_FALSE(b.press());
    b.desktop.requireScriptDone();
    EXPECT_TRUE(downloadFrames(b.rig).empty());
}

}  // namespace
}  // namespace rxq
