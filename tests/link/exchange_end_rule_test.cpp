#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/exchange.h"
#include "link_fixture.h"

namespace rxq {
namespace {

using platform::bytesOf;
using testing::FakeLink;

struct Outcome {
    int result = 0;
    std::string bytes;  // rxBuffer up to the result
    int64_t elapsedMs = 0;
};

struct EndRuleCase {
    const char* what;
    std::string frame;
    int r;
    bool echo;
    bool searching;
    std::vector<std::string> replies;  // one per transmission heard; an empty one is silence
    int64_t delayMs;
    int64_t elapsedMs;  // under the end rule; -1: exactly what the prescribed waits take
};

void PrintTo(const EndRuleCase& c, std::ostream* os) { *os << c.what; }

Outcome exchangeOnce(const EndRuleCase& c, bool endRule)
{
    FakeLink f;
    f.farEnd = platform::ScriptedFarEnd(
        [replies = c.replies, delay = c.delayMs, heard = size_t{0}](std::span<const uint8_t>, int, int64_t now) mutable {
            const std::string reply = heard < replies.size() ? replies[heard] : std::string();
            ++heard;
            return reply.empty() ? std::vector<platform::Emission>{}
                                 : std::vector<platform::Emission>{{now + delay, bytesOf(reply)}};
        });
    f.line.setEcho(c.echo);
    EXPECT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    f.state.echoPresent = c.echo;
    f.state.replyOffset = c.echo ? static_cast<int>(c.frame.size()) : 0;
    f.state.searchActive = c.searching;
    f.state.replyEndRule = endRule;
    const int64_t start = f.clock.nowMs();
    Outcome run;
    run.result = exchangeCommand(f.link, static_cast<int>(c.frame.size()),
                                 reinterpret_cast<const uint8_t*>(c.frame.data()), c.r);
    run.elapsedMs = f.clock.nowMs() - start;
    if (run.result > 0)
        run.bytes.assign(f.state.rxBuffer.begin(), f.state.rxBuffer.begin() + run.result);
    return run;
}

class EndRuleExchange : public ::testing::TestWithParam<EndRuleCase> {};

// The same exchange with the prescribed waits and with the end rule reads the same bytes; the end
// rule ends at the first look (every millisecond) after the reply is complete, and a module that
// stays silent, or stops short, costs what the prescribed waits allow.
TEST_P(EndRuleExchange, ReadsWhatThePrescribedWaitsReadSooner)
{
    const EndRuleCase& c = GetParam();
    const Outcome prescribed = exchangeOnce(c, false);
    const Outcome endRule = exchangeOnce(c, true);
    EXPECT_EQ(endRule.result, prescribed.result);
    EXPECT_EQ(endRule.bytes, prescribed.bytes);
    EXPECT_EQ(endRule.elapsedMs, c.elapsedMs < 0 ? prescribed.elapsedMs : c.elapsedMs);
}

const std::string kValues = std::string(">011:\x12\x0D\x0D\x7F", 9) + "\r";

// At 9600 baud a byte takes 1.04 ms: a five-byte frame reaches the module at 6 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndRuleExchange,
    ::testing::Values(
        // 11 bytes from 6 ms on: complete at 17.5 ms.
        EndRuleCase{"prompt reply", "$01M\r", 12, false, false, {"!01RXQ5586\r"}, 0, 18},
        EndRuleCase{"prompt reply while searching", "$01M\r", 12, false, true, {"!01RXQ5586\r"}, 0, 18},
        // The same 30 ms later, still inside the 70 ms the first byte is waited for.
        EndRuleCase{"module starting 30 ms late", "$01M\r", 12, false, false, {"!01RXQ5586\r"}, 30, 48},
        // A value reply with two 0x0D in its data, behind the converter's echo (the echo is there
        // at once, the reply's 10 bytes are complete at 16.4 ms).
        EndRuleCase{"binary reply with 0x0D, echoed", "#011\r", 15, true, false, {kValues}, 0, 17},
        // The first transmission goes unanswered: 70 + 10 ms, then the second one's 18 ms.
        EndRuleCase{"answer to the second transmission", "$01M\r", 12, false, false, {"", "!01RXQ5586\r"}, 0, 98},
        EndRuleCase{"refusal", "$01T\r", 12, false, false, {"?01\r"}, 0, 11},
        // A read with raw bytes ends at its length whatever its lead: "?01" CR could be the head
        // of such a reply, so a refusal there waits, from its first byte at 8 ms, what the post-reply
        // wait and the read's timeout allow: 89 + 43 ms.
        EndRuleCase{"refusal of a binary read", "#011\r", 10, false, false, {"?01\r"}, 0, 8 + 89 + 43},
        // A reply that never completes: the first byte seen at 8 ms, then the post-reply wait and
        // the read's timeout, 91 + 49 ms, as the prescribed waits would have given it.
        EndRuleCase{"reply cut short", "$01M\r", 12, false, false, {"!01RX"}, 0, 8 + 91 + 49},
        // More than r + 1 bytes: r + 1 are kept, as prescribed; the rest is read to the reply's CR
        // at 25.8 ms, so none of it is left on the wire for the next exchange.
        EndRuleCase{"overlong reply", "$01F\r", 12, false, false, {"!01V2.10xxxxxxxxxx\r"}, 0, 26},
        EndRuleCase{"silent module", "$01M\r", 12, false, false, {}, 0, -1},
        EndRuleCase{"silent address while searching", "$01M\r", 12, false, true, {}, 0, -1}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ' || ch == ',' || ch == '+')
                ch = '_';
        return name;
    });

// A channel that gained a sensor since its count was read: the value reply is longer than the
// length asked for. Its tail is read to the line's quiet and dropped, so the next exchange reads a
// clean reply, as it does after the prescribed waits.
TEST(EndRuleExchange, ReplyLongerThanExpectedLeavesNothingForTheNextExchange)
{
    const std::string values = std::string(">011:\x12\x0D\x0D\x7F\x12\x0D\x01\x02", 13) + "\r";
    for (const bool endRule : {false, true}) {
        FakeLink f;
        f.farEnd = platform::ScriptedFarEnd([&](std::span<const uint8_t> heard, int, int64_t now) {
            const std::string reply = heard[0] == '#' ? values : std::string("!01RXQ5586\r");
            return std::vector<platform::Emission>{{now, bytesOf(reply)}};
        });
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        f.state.replyEndRule = endRule;
        const std::vector<uint8_t> read = bytesOf("#011\r");
        EXPECT_EQ(exchangeCommand(f.link, 5, read.data(), 10), 11) << endRule;
        // 14 bytes from 6 ms on, the last at 20.6 ms, then 4 ms of quiet.
        if (endRule) {
            EXPECT_EQ(f.clock.nowMs(), 25);
        }
        const std::vector<uint8_t> name = bytesOf("$01M\r");
        EXPECT_EQ(exchangeCommand(f.link, 5, name.data(), 12), 11) << endRule;
        EXPECT_EQ(std::string(f.state.rxBuffer.begin(), f.state.rxBuffer.begin() + 11), "!01RXQ5586\r") << endRule;
    }
}

TEST(EndRuleExchange, SilentModuleCostsTheWholeLadder)
{
    FakeLink f;
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    f.state.replyEndRule = true;
    const std::vector<uint8_t> frame = bytesOf("$01M\r");
    EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), kNoReply);
    // Ten transmissions with 70 + 10 ms each and the pauses 700, 1000, 1300 and 1500 ms.
    EXPECT_EQ(f.clock.nowMs(), 10 * 80 + 4500);
    EXPECT_EQ(f.line.writes().size(), 10u);
}

}  // namespace
}  // namespace rxq
