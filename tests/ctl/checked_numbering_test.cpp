// rxqctl's numbering read: each *AAn reply taken only in form, as the listings are, so that a reply
// cut after one of two numbers, or another module's, never shows as numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctl/change_commands.h"
#include "link/link_fixture.h"
#include "platform/scripted_far_end.h"

namespace rxq::ctl {
namespace {

using namespace std::string_literals;

// A bad or missing reply is read again, up to three reads for the channel. A refusal is an answer
// in itself: it ends after one read, names no failed channel and still leaves the numbers
// unloaded.
TEST(CheckedNumbering, OnlyRepliesInFormAreTaken)
{
    // In the whole reply the count 2 is followed by the numbers 5 and 7 and a carriage return. The
    // "another count" reply is just as long, 8 bytes, so its length alone would not give it away;
    // its count of 1 does. The s suffix is needed because a plain literal would end at the
    // embedded zero byte.
    const struct {
        const char* what;
        std::vector<std::string> replies;  // one per *320 read, in order
        // -1 means that no channel failed; otherwise this is the zero-based channel where reading
        // gave up.
        int failedChannel;
        bool loaded;
        int reads;
    } cases[] = {
        {"whole", {">32\0\x02\x05\x07\r"s}, -1, true, 1},
        {"cut after one of two numbers", {">32\0\x02\x05\r"s, ">32\0\x02\x05\r"s, ">32\0\x02\x05\r"s}, 0, false, 3},
        {"cut, then whole", {">32\0\x02\x05"s, ">32\0\x02\x05\x07\r"s}, -1, true, 2},
        {"another module", {">99\0\x02\x05\x07\r"s, ">99\0\x02\x05\x07\r"s, ">99\0\x02\x05\x07\r"s}, 0, false, 3},
        {"another count", {">32\0\x01\x05\r\r"s, ">32\0\x01\x05\r\r"s, ">32\0\x01\x05\r\r"s}, 0, false, 3},
        {"noise lead, then whole", {"=32\0\x02\x05\x07\r"s, ">32\0\x02\x05\x07\r"s}, -1, true, 2},
        {"refused: the channel stays", {"?32\r"}, -1, false, 1},
        {"silent", {}, 0, false, 3},
    };
    for (const auto& c : cases) {
        rxq::testing::FakeLink f;
        size_t next = 0;
        f.farEnd = platform::ScriptedFarEnd([&](std::span<const uint8_t>, int, int64_t now) {
            // Reads beyond the listed replies get an empty string, which the next lines turn into
            // silence.
            const std::string reply = next < c.replies.size() ? c.replies[next] : "";
            ++next;
            if (reply.empty())
                return std::vector<platform::Emission>{};
            return std::vector<platform::Emission>{{now + 2, platform::bytesOf(reply)}};
        });
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        ModuleRecord m;
        m.address = 0x32;
        // Only channel 0 has sensors. Eight channels are asked for below, yet the whole reply
        // needs a single read, so channels with a count of zero are passed over.
        m.channelSensorCount[0] = 2;
        // The 9 occurs in none of the replies, so finding it afterwards proves that a rejected
        // reply left the old number alone.
        m.sensorNumbers[0][0] = 9;
        const CheckedNumbering got = checkedNumbering(f.link, m, 8);
        EXPECT_EQ(got.failedChannel, c.failedChannel) << c.what;
        EXPECT_FALSE(got.linkLost) << c.what;
        EXPECT_EQ(m.numbersLoaded, c.loaded) << c.what;
        EXPECT_EQ(m.sensorNumbers[0][0], c.loaded ? 5 : 9) << c.what;
        if (c.loaded) {
            EXPECT_EQ(m.sensorNumbers[0][1], 7) << c.what;
        }
        // A silent read is ten transmissions, the retry ladder's.
        const int transmissionsPerRead = c.replies.empty() ? 10 : 1;
        // The silent case comes to 3 reads of 10 transmissions, 30 writes. A reply that arrives
        // malformed costs one transmission per read.
        EXPECT_EQ(static_cast<int>(f.line.writes().size()), c.reads * transmissionsPerRead) << c.what;
    }
}

TEST(CheckedNumbering, PausesBetweenChannelsOnlyWherePrescribed)
{
    // Indexed by the skip flag: entry 0 is the gap with pauses, entry 1 the gap without them.
    int64_t gapMs[2] = {};
    for (const bool skip : {false, true}) {
        rxq::testing::FakeLink f;
        f.farEnd = platform::ScriptedFarEnd([](std::span<const uint8_t>, int, int64_t now) {
            // Both channels get this same reply and accept it, so the test needs no logic to tell
            // the two requests apart.
            return std::vector<platform::Emission>{{now + 2, platform::bytesOf(">32\0\x01\x05\r"s)}};
        });
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        f.link.state.skipIdlePauses = skip;
        ModuleRecord m;
        m.address = 0x32;
        m.channelSensorCount[0] = 1;
        m.channelSensorCount[1] = 1;
        const CheckedNumbering got = checkedNumbering(f.link, m, 2);
        EXPECT_EQ(got.failedChannel, -1) << skip;
        // The gap is taken between the two channel reads, so exactly two writes must exist before
        // they are indexed. Transmission and reply times are equal in both runs and cancel in the
        // subtraction, leaving the pause alone.
        ASSERT_EQ(f.line.writes().size(), 2u) << skip;
        gapMs[skip] = f.line.writes()[1].atMs - f.line.writes()[0].atMs;
    }
    // The window's 10 ms after each channel read; rxqctl under the end rule goes straight on.
    EXPECT_EQ(gapMs[false] - gapMs[true], 10);
}

}  // namespace
}  // namespace rxq::ctl
