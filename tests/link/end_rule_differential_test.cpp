// The end rule against the prescribed waits, for every command of the command list: replies of
// the command's form, with 0x0D and each lead character at every raw position and every byte as
// the lead, with and without the converter's echo, sent whole, byte by byte, and through the
// gateway in random TCP segments. The end rule must deliver exactly what the prescribed waits do.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/end_rule_delivery.h"

namespace rxq {
namespace {

using testing::CommandReply;
using testing::Delivered;
using testing::overGateway;
using testing::overSerial;

std::string shown(const std::vector<uint8_t>& bytes)
{
    std::string s;
    for (uint8_t b : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", b);
        s += hex;
    }
    return s;
}

// The reply in random pieces, each receivable a random few milliseconds after the one before,
// all within the prescribed wait before the first receive.
std::vector<platform::TcpSegment> randomSegments(const std::vector<uint8_t>& reply, std::mt19937& random)
{
    std::vector<platform::TcpSegment> out;
    int64_t at = 2;
    for (size_t i = 0; i < reply.size();) {
        const size_t n = std::uniform_int_distribution<size_t>(1, reply.size() - i)(random);
        at += std::uniform_int_distribution<int64_t>(0, 12)(random);
        out.push_back({at, std::vector<uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(i),
                                                reply.begin() + static_cast<std::ptrdiff_t>(i + n))});
        i += n;
    }
    return out;
}

// The reply of the command's form and its variants: 0x0D and the lead characters at each raw
// position, and every byte as the lead.
std::vector<std::vector<uint8_t>> variants(const CommandReply& c)
{
    std::vector<std::vector<uint8_t>> out{c.reply};
    for (size_t p : c.rawPositions)
        for (uint8_t b : {uint8_t{0x0D}, uint8_t{'!'}, uint8_t{'>'}, uint8_t{'?'}})
            out.push_back(testing::withByte(c.reply, p, b));
    for (int lead = 0; lead < 256; ++lead)
        if (lead != c.reply[0])
            out.push_back(testing::withByte(c.reply, 0, static_cast<uint8_t>(lead)));
    return out;
}

TEST(EndRuleDifferential, SerialDeliversWhatThePrescribedWaitsDeliver)
{
    for (const bool echo : {false, true}) {
        for (const CommandReply& c : testing::commandReplies(echo)) {
            for (const std::vector<uint8_t>& reply : variants(c)) {
                const std::vector<uint8_t> wire = testing::prescribedKeeps(c, reply, echo);
                for (const int spacingMs : {0, 2}) {
                    const Delivered prescribed = overSerial(c, reply, echo, spacingMs, false);
                    const Delivered endRule = overSerial(c, reply, echo, spacingMs, true);
                    ASSERT_EQ(prescribed.bytes, wire) << c.what << (echo ? ", echo" : "") << ": " << shown(reply);
                    ASSERT_EQ(endRule, prescribed) << c.what << (echo ? ", echo" : "") << ", spacing " << spacingMs
                                                   << ": " << shown(reply) << " delivered " << shown(endRule.bytes);
                }
            }
        }
    }
}

TEST(EndRuleDifferential, GatewayDeliversTheWholeReplyInAnySegments)
{
    std::mt19937 random(27);
    for (const CommandReply& c : testing::commandReplies(false)) {
        for (const std::vector<uint8_t>& reply : variants(c)) {
            const auto segments = randomSegments(reply, random);
            const Delivered prescribed = overGateway(c, segments, false);
            const Delivered endRule = overGateway(c, segments, true);
            ASSERT_EQ(prescribed.bytes, reply) << c.what << ": " << shown(reply);
            ASSERT_EQ(endRule, prescribed) << c.what << ": " << shown(reply) << " delivered " << shown(endRule.bytes);
        }
    }
}

}  // namespace
}  // namespace rxq
