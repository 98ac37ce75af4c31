/*
 * Runs exchangeCommand and echoTest against a fake serial line and a fake clock, so waits are
 * compared as exact milliseconds and no real time passes. A FakeLink carries the line, the clock,
 * the link state and the record of sleeps. A test scripts the far end, opens the port, sets the
 * state flags, makes the exchange, then compares the result with the recorded sleeps, the writes
 * and rxBuffer. The prescribed waits are what is measured here; only the last test turns
 * replyEndRule on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "link/exchange.h"
#include "link/wait_formulas.h"
#include "link_fixture.h"

namespace rxq {
namespace {

using platform::bytesOf;
using testing::FakeLink;

// Builds a "!" lead, '0' filler and a closing CR: replyOf(8) is "!000000" and CR. The length must
// be at least 1, since front() and back() need an element; at exactly 1 the CR overwrites the "!".
std::vector<uint8_t> replyOf(int length)
{
    std::vector<uint8_t> reply(static_cast<size_t>(length), '0');
    reply.front() = '!';
    reply.back() = '\r';
    return reply;
}

// Milliseconds from each write to the next, so ten writes give nine gaps. With fewer than two
// writes the loop does not run and the result is empty.
std::vector<int64_t> writeGaps(const platform::FakeSerialLine& line)
{
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < line.writes().size(); ++i)
        gaps.push_back(line.writes()[i].atMs - line.writes()[i - 1].atMs);
    return gaps;
}

// One row of the timing table: the first five fields are the input, the last three what the
// exchange must do with it. n is the length of the frame sent, r the reply length asked for.
struct TimingCase {
    ConverterKind kind;
    int baudIndex;
    bool searching;
    int n;
    int r;
    int waitMs;
    int postReplyMs;
    // One more than r in each row: the exchange asks for a byte beyond the expected length.
    int bytesRead;
};

class WorkedTimings : public ::testing::TestWithParam<TimingCase> {};

// The module answers at once with more than r + 1 bytes; the exchange must sleep exactly W, then the
// post-reply wait, and read r + 1 bytes without waiting further.
TEST_P(WorkedTimings, SleepsExactlyAndReadsReplyLengthPlusOne)
{
    const TimingCase& c = GetParam();
    FakeLink f;
    // Three bytes more than the exchange may take, so the limit itself is tested: for r = 12 the
    // module sends 16 bytes and 13 are read.
    const std::vector<uint8_t> reply = replyOf(c.r + 4);
    f.farEnd = platform::ScriptedFarEnd(platform::answerEvery(reply));
    ASSERT_TRUE(f.open(c.kind, c.baudIndex));
    f.state.searchActive = c.searching;

    const std::vector<uint8_t> frame = replyOf(c.n);
    const int result = exchangeCommand(f.link, c.n, frame.data(), c.r);

    // The formula is checked apart from the sleeps, so a failure shows whether the calculation or
    // its use in the exchange has changed.
    EXPECT_EQ(replyWaitMs(c.baudIndex, c.kind, c.n, c.r, c.searching), c.waitMs);
    // The whole list is compared, so a third sleep fails the test as surely as a wrong length.
    EXPECT_EQ(f.sleeps, (std::vector<int64_t>{c.waitMs, c.postReplyMs}));
    EXPECT_EQ(result, c.bytesRead);
    EXPECT_TRUE(std::equal(reply.begin(), reply.begin() + c.bytesRead, f.state.rxBuffer.begin()));
    // The buffer must be zero right behind the bytes read, here at index r + 1.
    EXPECT_EQ(f.state.rxBuffer[static_cast<size_t>(c.bytesRead)], 0);
    ASSERT_EQ(f.line.writes().size(), 1u);
    EXPECT_EQ(f.line.writes()[0].bytes, frame);
}

// The first and last rows differ only in the search flag: the reply wait stays 70 ms while the
// post-reply wait goes from 91 to 90. For the PLM converter the same flag lengthens the reply wait
// from 190 to 210 ms.
INSTANTIATE_TEST_SUITE_P(Table, WorkedTimings,
                         ::testing::Values(TimingCase{ConverterKind::Rs232To485, 2, false, 5, 12, 70, 91, 13},
                                           TimingCase{ConverterKind::UsbTo485, 0, false, 12, 6, 310, 235, 7},
                                           TimingCase{ConverterKind::ComTo485, 1, false, 5, 25, 160, 150, 26},
                                           TimingCase{ConverterKind::ComTo485, 0, false, 5, 12, 170, 200, 13},
                                           TimingCase{ConverterKind::Rs232ToPlm, 2, false, 5, 12, 190, 120, 13},
                                           TimingCase{ConverterKind::Rs232ToPlm, 2, true, 5, 12, 210, 120, 13},
                                           TimingCase{ConverterKind::Rs232To485, 4, true, 5, 12, 60, 56, 13},
                                           TimingCase{ConverterKind::UsbTo485, 2, true, 5, 12, 90, 90, 13},
                                           // the post-reply wait counts r while searching, r + 1 otherwise
                                           TimingCase{ConverterKind::Rs232To485, 2, true, 5, 12, 70, 90, 13}));

TEST(Exchange, SilentModuleRunsTheWholeRetryLadder)
{
    FakeLink f;
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    // Filled with a nonzero pattern, so that the zeros asked for at the end prove that the
    // exchange cleared the buffer.
    f.state.rxBuffer.fill(0x55);
    const auto frame = bytesOf("$01M\r");

    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kNoReply);

    // Two transmissions per attempt, W + 10 ms apart; the pauses 700, 1000, 1300, 1500 ms between attempts.
    EXPECT_EQ(writeGaps(f.line), (std::vector<int64_t>{80, 780, 80, 1080, 80, 1380, 80, 1580, 80}));
    // The nine gaps add up to 5220 ms; the 80 ms waited after the tenth write make it 5300.
    EXPECT_EQ(f.clock.nowMs() - f.line.writes()[0].atMs, 5300);
    EXPECT_TRUE(std::all_of(f.state.rxBuffer.begin(), f.state.rxBuffer.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Exchange, SilentAddressWhileSearchingCostsTwoTransmissions)
{
    FakeLink f;
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    f.state.searchActive = true;
    const auto frame = bytesOf("$01M\r");

    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kNoReplySearching);
    EXPECT_EQ(f.line.writes().size(), 2u);
    // A search makes a single attempt of two transmissions and has no pauses: 160 ms for a silent
    // address, against 5300 ms in normal operation.
    EXPECT_EQ(f.sleeps, (std::vector<int64_t>{70, 10, 70, 10}));
}

TEST(Exchange, ModuleAnsweringTheFifthTransmissionIsRead)
{
    FakeLink f;
    // The index counts from 0, so 4 is the fifth transmission: the first of the third attempt,
    // after the pauses of 700 and 1000 ms.
    f.farEnd = platform::ScriptedFarEnd(platform::answerOnly({4}, replyOf(13)));
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    const auto frame = bytesOf("$01M\r");

    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), 13);
    EXPECT_EQ(f.line.writes().size(), 5u);
    // The post-reply wait is the same after retries as after a first answer: 91 ms for r = 12.
    EXPECT_EQ(f.sleeps.back(), 91);
}

// With an echoing converter the echo alone must not count as a reply: detection needs one byte more.
TEST(Exchange, EchoAloneIsNoReply)
{
    for (const bool moduleAnswers : {false, true}) {
        SCOPED_TRACE(moduleAnswers);
        FakeLink f;
        f.line.setEcho(true);
        f.farEnd = platform::ScriptedFarEnd(moduleAnswers ? platform::answerEvery(replyOf(8)) : platform::silent());
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        f.state.echoPresent = true;
        // The length of the frame "$01M" with its CR, which is what the converter sends back. Five
        // pending bytes are therefore still silence.
        f.state.replyOffset = 5;
        f.state.searchActive = true;
        const auto frame = bytesOf("$01M\r");

        // The length asked for includes the echo: 5 + 6 = 11, so at most 12 bytes are read of the
        // 13 on the wire (5 of echo, 8 of reply).
        const int result = exchangeCommand(f.link, 5, frame.data(), 5 + 6);
        if (moduleAnswers) {
            EXPECT_EQ(result, 12);
            // The echo stays at the head of rxBuffer, and the module's reply begins at
            // replyOffset.
            EXPECT_EQ(std::string(f.state.rxBuffer.begin(), f.state.rxBuffer.begin() + 6), "$01M\r!");
        } else {
            EXPECT_EQ(result, kNoReplySearching);
        }
    }
}

TEST(Exchange, BytesThatArrivedBeforeTheWriteArePurged)
{
    FakeLink f;
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    f.line.inject({0, bytesOf("!stale\r")});
    // Lets the stale bytes arrive before the exchange starts. No module answers here, so if they
    // survived the write they would be taken for its reply.
    f.clock.advance(20);
    f.state.searchActive = true;
    const auto frame = bytesOf("$01M\r");

    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kNoReplySearching);
}

TEST(Exchange, ReadFailureAfterDetectedReplyIsNoReply)
{
    FakeLink f;
    f.farEnd = platform::ScriptedFarEnd(platform::answerEvery(replyOf(13)));
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    // The module does answer, so the negative result comes from the failing read and not from
    // silence.
    f.line.failReads(true);
    const auto frame = bytesOf("$01M\r");

    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), -1);
}

// A vanished device is a lost link at once, in normal operation (no retry ladder) and searching.
TEST(Exchange, VanishedDeviceIsALostLinkWithoutRetries)
{
    for (const bool searching : {false, true}) {
        SCOPED_TRACE(searching);
        FakeLink f;
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        f.state.searchActive = searching;
        const auto frame = bytesOf("$01M\r");
        // First the same frame on a present but silent line, to show that silence and a lost link
        // give different results.
        ASSERT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), searching ? kNoReplySearching : kNoReply);
        // The clock must still stand here after both later exchanges: a lost link costs no wait at
        // all.
        const int64_t before = f.clock.nowMs();

        int refreshes = 0;
        f.link.hooks.updateTitle = [&] { ++refreshes; };
        f.line.vanish();
        EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kLinkLost);
        EXPECT_EQ(f.clock.nowMs(), before);
        EXPECT_EQ(f.state.rxBuffer[0], 0);
        // Closed as "关闭" closes it, the window told; the next exchange hears the same at once.
        EXPECT_FALSE(f.state.linkOpen);
        EXPECT_FALSE(f.ports.isOpen(testing::kFakeCom1));
        EXPECT_GE(refreshes, 1);
        // The second exchange after the loss must not write either, so the count of writes stays
        // as it is.
        const size_t written = f.line.writes().size();
        EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kLinkLost);
        EXPECT_EQ(f.line.writes().size(), written);
        EXPECT_EQ(f.clock.nowMs(), before);
    }
}

TEST(Exchange, DeviceVanishingBetweenDetectionAndReadIsALostLink)
{
    FakeLink f;
    f.farEnd = platform::ScriptedFarEnd(platform::answerEvery(replyOf(13)));
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    const auto frame = bytesOf("$01M\r");
    f.clock.onAdvance([&](int64_t now) {
        // 70 ms is the reply wait for this converter, speed and pair of lengths, and the clock
        // starts at 0. The device is thus present for the write and gone when the wait ends.
        if (now >= 70)
            f.line.vanish();
    });
    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kLinkLost);
}

TEST(Exchange, LostLinkResults)
{
    for (const int result : {kLinkLost, -8 /* gateway closed */, -3 /* gateway send failed */})
        EXPECT_TRUE(isLinkLost(result)) << result;
    // A negative result alone does not mean a lost link: silence and the codes -4 to -7 leave it
    // standing.
    for (const int result : {0, 13, kNoReply, kNoReplySearching, -4, -5, -6, -7})
        EXPECT_FALSE(isLinkLost(result)) << result;
}

// A reply length beyond the receive buffer (or a chatty line) never reads past it.
TEST(Exchange, ReadIsBoundedByTheReceiveBuffer)
{
    FakeLink f;
    f.farEnd = platform::ScriptedFarEnd(platform::answerEvery(replyOf(kRxBufferSize + 100)));
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 4));
    const auto frame = bytesOf("$01M\r");

    // The length asked for and the reply both exceed the buffer, so the buffer size is the only
    // limit that can give this result.
    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 100000), kRxBufferSize);
}

TEST(Exchange, WithoutAnOpenPortNothingIsReadAndNothingBreaks)
{
    FakeLink f;
    f.state.searchActive = true;
    const auto frame = bytesOf("$01M\r");
    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kLinkLost);  // no link: nothing to hear
    EXPECT_TRUE(f.line.writes().empty());
    EXPECT_EQ(resetReceive(f.link), 0);
}

TEST(Exchange, GatewayKindNeverTouchesTheSerialLine)
{
    FakeLink f;
    f.farEnd = platform::ScriptedFarEnd(platform::answerEvery(replyOf(13)));
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    // Switched only after the serial port is open with a module that answers, so any use of the
    // serial line would show up as a write or a positive result.
    f.settings.converterKind = ConverterKind::NetTo485;
    const auto frame = bytesOf("$01M\r");

    EXPECT_LT(exchangeCommand(f.link, 5, frame.data(), 12), 0);
    EXPECT_TRUE(f.line.writes().empty());
}

TEST(EchoTest, SetsTheReplyOffsetFromWhatTheConverterEchoes)
{
    for (const bool echo : {false, true}) {
        SCOPED_TRACE(echo);
        FakeLink f;
        f.line.setEcho(echo);
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 0));
        // A leftover offset, to show that echoTest sets the value in both cases and returns it to
        // 0 when nothing comes back.
        f.state.replyOffset = 12;

        EXPECT_EQ(echoTest(f.link), 0);
        EXPECT_EQ(f.state.echoPresent, echo);
        // The offset is 5 although the probe "ABC" has three bytes: it is the length of a command
        // such as "$01M" with CR, not of the probe.
        EXPECT_EQ(f.state.replyOffset, echo ? 5 : 0);
        ASSERT_EQ(f.line.writes().size(), 1u);
        EXPECT_EQ(f.line.writes()[0].bytes, bytesOf("ABC"));
        EXPECT_EQ(f.line.writes()[0].atMs, 200);
        EXPECT_EQ(f.state.rxBuffer[0], 0);
        // Nothing may stay on the line, or the next exchange would find the echo of the probe.
        EXPECT_EQ(f.line.pendingBytes(), 0);
    }
}

TEST(EchoTest, UnderTheEndRuleEndsAtTheEchoOrAfterItsWait)
{
    // 9600 baud: "ABC" is back 4 ms after it was written; without echo the wait is the quick
    // probe's for three bytes (8 ms of wire, 10 ms margin) and 10 ms for a latency timer.
    EXPECT_EQ(echoWaitMs(ConverterKind::Rs232To485, 2), 28);
    EXPECT_EQ(echoWaitMs(ConverterKind::Rs232ToPlm, 0), 114);  // never beyond the prescribed 50 + 64 ms
    // Times count from the start of echoTest. The 200 ms before the write vanish with skipPauses;
    // from the write on it takes 4 ms with an echo and the full 28 ms without, so the four ends
    // are 204, 228, 4 and 28.
    struct Case {
        bool echo;
        bool skipPauses;
        int64_t writtenAt;
        int64_t endsAt;
    };
    for (const Case& c : {Case{true, false, 200, 204}, Case{false, false, 200, 228}, Case{true, true, 0, 4},
                          Case{false, true, 0, 28}}) {
        SCOPED_TRACE(::testing::Message() << c.echo << c.skipPauses);
        FakeLink f;
        f.line.setEcho(c.echo);
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        f.state.replyEndRule = true;
        f.state.skipIdlePauses = c.skipPauses;
        const int64_t start = f.clock.nowMs();

        EXPECT_EQ(echoTest(f.link), 0);
        EXPECT_EQ(f.state.replyOffset, c.echo ? 5 : 0);
        ASSERT_EQ(f.line.writes().size(), 1u);
        EXPECT_EQ(f.line.writes()[0].atMs - start, c.writtenAt);
        EXPECT_EQ(f.clock.nowMs() - start, c.endsAt);
        EXPECT_EQ(f.line.pendingBytes(), 0);
    }
}

}  // namespace
}  // namespace rxq
