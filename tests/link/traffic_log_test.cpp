/*
 * Checks the traffic log at three levels: the text of one line, the file behind TrafficLog, and
 * the lines that real exchanges leave in it. A line has seven tab-separated fields: time,
 * direction, port, result, elapsed milliseconds, hex bytes and escaped text. The exchange tests
 * run the same case twice on fresh objects, first without and then with a log, and compare the
 * time spent on the virtual clock. The log is attached after the link is opened, so the line for
 * the open is not among those counted.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "link/exchange.h"
#include "link/gateway_link.h"
#include "link/traffic_log.h"
#include "link_fixture.h"
#include "platform/fake_tcp.h"
#include "support/memory_traffic_log.h"

namespace rxq {
namespace {

using platform::bytesOf;
using testing::FakeLink;

using support::MemoryLog;

TEST(TrafficLine, FieldsAreTabSeparatedWithHexAndEscapedText)
{
    const auto frame = bytesOf("$01M\r");
    // A raw tab would split the text field and a raw backslash would make the escapes ambiguous,
    // so both are escaped, as are the bytes 0x00 and 0xFF that have no printable form.
    const std::vector<uint8_t> odd{'!', '\t', '\\', 0x00, 0xFF};
    struct Case {
        TrafficEntry entry;
        // A sent frame has no result or time yet and shows "-" for both. A failed receive shows
        // its negative code, and its two empty last fields keep their tabs, so the field count
        // stays at seven.
        std::string line;
    } cases[] = {
        {{"T", TrafficDirection::Sent, "/dev/ttyS0", frame, {}, {}}, "T\ttx\t/dev/ttyS0\t-\t-\t24 30 31 4D 0D\t$01M\\r"},
        {{"T", TrafficDirection::Received, "10.0.0.7:10001", odd, 5, 167},
         "T\trx\t10.0.0.7:10001\t5\t167\t21 09 5C 00 FF\t!\\t\\\\\\x00\\xFF"},
        {{"T", TrafficDirection::Received, "/dev/ttyS0", {}, -2, 160}, "T\trx\t/dev/ttyS0\t-2\t160\t\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTrafficLine(c.entry), c.line);
}

TEST(TrafficLine, TimeIsLocalIso8601WithMilliseconds)
{
    // The instant ends in 123 ms, the one part that is the same in every time zone. The date, hour
    // and offset depend on the machine, so the pattern checks just their shape.
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'766'563'042'123));
    const std::string text = localIsoTime(when);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.123[+-]\d\d:\d\d)"))) << text;
}

TEST(TrafficLog, FileThatCannotBeOpenedIsAnError)
{
    std::string error;
    // The directory does not exist, and open must report that rather than create it.
    EXPECT_EQ(TrafficLog::open("/nonexistent-dir/traffic.log", error), nullptr);
    EXPECT_EQ(error, "cannot open traffic log /nonexistent-dir/traffic.log: No such file or directory");
}

// A log on a full disk is not passed off as complete: every line lost is counted, the first said once.
TEST(TrafficLog, LinesThatCannotBeWrittenAreCountedAndSaidOnce)
{
    std::string error;
    // On Linux /dev/full opens normally but fails each write with "no space left", so the open
    // succeeds and the loss appears only when lines are written.
    auto log = TrafficLog::open("/dev/full", error);
    ASSERT_NE(log, nullptr) << error;
    const std::vector<uint8_t> frame = bytesOf("$01M\r");
    ::testing::internal::CaptureStderr();
    log->write(TrafficDirection::Sent, "/dev/ttyS0", frame);
    log->writeWait("/dev/ttyS0", 10, "pause before a value read");
    log->note("/dev/ttyS0", "low latency on");
    const std::string said = ::testing::internal::GetCapturedStderr();
    // One frame, one wait and one note make three. The count is read straight after the calls, so
    // a failure must be noticed within the call that wrote the line, not at some later flush.
    EXPECT_EQ(log->lostLines(), 3);
    EXPECT_EQ(said, "traffic log: a line could not be written (No space left on device); the log is incomplete\n");
}

// The same exchange with and without the log: every transmission is one tx line with the bytes
// the line carried, the outcome one rx line, and not one wait differs.
TEST(TrafficLog, LogsEveryTransmissionAndTheOutcomeWithoutChangingAWait)
{
    struct Case {
        const char* name;
        // Numbered from 0, so {2} leaves the first two transmissions unanswered and an empty list
        // is a silent module.
        std::vector<int> answered;  // transmissions the module answers
        bool searching;
        int result;
    } cases[] = {
        {"answers at once", {0}, false, 13},
        {"answers the third transmission", {2}, false, 13},
        {"silent while searching", {}, true, kNoReplySearching},
        {"silent", {}, false, kNoReply},
    };
    const auto frame = bytesOf("$01M\r");
    // Ten characters and three CR make 13 bytes, one more than the expected length of 12 passed to
    // exchangeCommand; hence the result of 13.
    const auto reply = bytesOf("!01RXQ5586\r\r\r");
    for (const Case& c : cases) {
        std::vector<int64_t> sleeps[2];
        for (int logged = 0; logged < 2; ++logged) {
            FakeLink f;
            // Assigned in place: the line keeps a pointer to this member, so the new script takes
            // effect without rebuilding the line.
            f.farEnd = platform::ScriptedFarEnd(platform::answerOnly(c.answered, reply, 3));
            ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
            MemoryLog log;
            if (logged)
                f.link.traffic = &log.log;
            f.state.searchActive = c.searching;
            const int64_t start = f.clock.nowMs();
            EXPECT_EQ(exchangeCommand(f.link, 5, frame.data(), 12), c.result) << c.name;
            sleeps[logged] = f.sleeps;
            if (!logged)
                continue;
            const auto lines = log.lines();
            // One tx line for each write the fake line saw, plus one rx line for the outcome. With
            // the answer on index 2, at least three tx lines precede it.
            ASSERT_EQ(lines.size(), f.line.writes().size() + 1) << c.name;
            // Stops before the last line, which is the rx line checked below.
            for (size_t i = 0; i + 1 < lines.size(); ++i)
                EXPECT_EQ(lines[i], (std::vector<std::string>{"T", "tx", "/fake/com1", "-", "-", "24 30 31 4D 0D", "$01M\\r"}))
                    << c.name;
            const auto& last = lines.back();
            ASSERT_EQ(last.size(), 7u);
            EXPECT_EQ(last[1], "rx");
            EXPECT_EQ(last[3], std::to_string(c.result));
            // Measured over the whole exchange, so repeats and their pauses count, not just the
            // last wait.
            EXPECT_EQ(last[4], std::to_string(f.clock.nowMs() - start));
            EXPECT_EQ(last[6], c.result > 0 ? "!01RXQ5586\\r\\r\\r" : "") << c.name;
        }
        // The lists are compared step by step, so a wait that was split or moved would show even
        // if the total stayed the same.
        EXPECT_EQ(sleeps[0], sleeps[1]) << c.name;
    }
}

// Through the gateway: the frame sent, then the reply with its result, at no cost in time.
TEST(TrafficLog, GatewayExchangesAreLoggedWithoutChangingAWait)
{
    const auto frame = bytesOf("$01M\r");
    for (const bool answering : {true, false}) {
        int64_t spent[2] = {};
        for (int logged = 0; logged < 2; ++logged) {
            platform::VirtualClock clock;
            platform::ScriptedFarEnd bus(answering ? platform::answerEvery(bytesOf("!01RXQ5586\r"), 3) : platform::silent());
            platform::BusGatewayFarEnd gateway(bus, 9600);
            platform::FakeTcpNet net(clock);
            net.listen({127, 0, 0, 1}, 10001, &gateway);
            platform::FakeSerialPorts ports;
            LinkSettings settings;
            LinkState state;
            LinkContext link{settings, state, clock, ports, &net};
            settings.converterKind = ConverterKind::NetTo485;
            state.hostEntry = "127.0.0.1";
            state.portEntry = 10001;
            ASSERT_EQ(openGatewayLink(link), 0);
            MemoryLog log;
            if (logged)
                link.traffic = &log.log;
            const int64_t start = clock.nowMs();
            const int result = exchangeCommand(link, 5, frame.data(), 12);
            // This test compares just the total time, as no list of single waits is recorded for
            // the gateway.
            spent[logged] = clock.nowMs() - start;
            if (!logged)
                continue;
            const auto lines = log.lines();
            // Silence gives two lines as well: through the gateway the frame is sent once, while
            // the serial exchange repeats it.
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], (std::vector<std::string>{"T", "tx", "127.0.0.1:10001", "-", "-", "24 30 31 4D 0D", "$01M\\r"}));
            EXPECT_EQ(lines[1][3], std::to_string(result));
            EXPECT_EQ(lines[1][4], std::to_string(spent[1]));
            EXPECT_EQ(lines[1][6], answering ? "!01RXQ5586\\r" : "");
        }
        EXPECT_EQ(spent[0], spent[1]) << answering;
    }
}

TEST(TrafficLog, EchoTestIsLogged)
{
    FakeLink f;
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    MemoryLog log;
    f.link.traffic = &log.log;
    echoTest(f.link);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][1] + " " + lines[0][5], "tx 41 42 43");
    // The far end is silent, so nothing comes back for "ABC". The outcome is logged as a count of
    // 0, not as a negative code like that of a silent exchangeCommand.
    EXPECT_EQ(lines[1][1] + " " + lines[1][3], "rx 0");
}

}  // namespace
}  // namespace rxq
