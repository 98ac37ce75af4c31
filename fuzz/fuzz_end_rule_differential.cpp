// The end rule against the prescribed waits: a command of the command list (with and without the
// echo), its reply of the command's form with the input's bytes as its lead and at its raw
// positions, sent whole, byte by byte at a spacing, or through the gateway in the input's TCP
// segments. The bytes the exchange delivers with the end rule must be those it delivers with the
// prescribed waits (and those the prescribed read keeps). Layout: flags byte (bit 0: echo, bits
// 1..2: whole, byte by byte, gateway), the command's index, the spacing, the lead, one byte per
// raw position, then per segment a length and a delay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "byte_reader.h"
#include "support/end_rule_delivery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    const bool echo = (flags & 1) && ((flags >> 1) & 3) != 2;  // the gateway path has no echo
    static const std::vector<rxq::testing::CommandReply> plain = rxq::testing::commandReplies(false);
    static const std::vector<rxq::testing::CommandReply> echoed = rxq::testing::commandReplies(true);
    const auto& replies = echo ? echoed : plain;
    const rxq::testing::CommandReply& c = replies[input.byte() % replies.size()];
    const int spacingMs = 1 + input.byte() % 2;
    std::vector<uint8_t> reply = c.reply;
    reply[0] = input.byte();
    for (size_t p : c.rawPositions)
        reply[p] = input.byte();
    switch ((flags >> 1) & 3) {
    case 0:
    case 1: {
        const int spacing = ((flags >> 1) & 3) == 0 ? 0 : spacingMs;
        const rxq::testing::Delivered prescribed = rxq::testing::overSerial(c, reply, echo, spacing, false);
        const rxq::testing::Delivered endRule = rxq::testing::overSerial(c, reply, echo, spacing, true);
        if (prescribed.bytes != rxq::testing::prescribedKeeps(c, reply, echo) || !(endRule == prescribed))
            std::abort();
        break;
    }
    default: {
        // Segments of the input's lengths, each a few milliseconds after the one before, all within
        // the wait before the prescribed receive.
        std::vector<platform::TcpSegment> segments;
        int64_t at = 2;
        for (size_t i = 0; i < reply.size();) {
            const size_t n = std::min<size_t>(1 + input.byte() % reply.size(), reply.size() - i);
            at += input.byte() % 8;
            segments.push_back({at, std::vector<uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(i),
                                                         reply.begin() + static_cast<std::ptrdiff_t>(i + n))});
            i += n;
        }
        const rxq::testing::Delivered prescribed = rxq::testing::overGateway(c, segments, false);
        const rxq::testing::Delivered endRule = rxq::testing::overGateway(c, segments, true);
        if (prescribed.bytes != reply || !(endRule == prescribed))
            std::abort();
        break;
    }
    }
    return 0;
}
