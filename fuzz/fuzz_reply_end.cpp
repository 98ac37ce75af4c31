// The end rule over any frame, echo offset, expected length and received bytes: it must answer
// without reading outside what it was given, and a full receive buffer is always complete; the
// count it is looked for again at never lies past an end; looked for as the bytes come, it is found
// where it is found in all of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "byte_reader.h"
#include "link/link_state.h"
#include "link/reply_end.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The frame as a piece, the echo offset as a signed byte, the expected length as a word, then
    // the received bytes.
    fuzz::ByteReader input({data, size});
    const std::vector<uint8_t> frame = input.piece();
    const int echoOffset = static_cast<int8_t>(input.byte());
    const int expected = static_cast<int16_t>(input.word());
    const std::vector<uint8_t> received(input.rest().begin(), input.rest().end());
    const bool complete = rxq::replyComplete(frame, echoOffset, expected, received);
    const size_t end = rxq::replyEnd(frame, echoOffset, expected, received);
    if ((end != 0) != complete || end > received.size())
        std::abort();
    if (received.size() >= static_cast<size_t>(rxq::kRxBufferSize) && !complete)
        std::abort();
    // What was complete stays complete, and ends at the same place, as more bytes come.
    std::vector<uint8_t> longer = received;
    longer.push_back(0x0D);
    if (complete && rxq::replyEnd(frame, echoOffset, expected, longer) != end && received.size() < size_t(rxq::kRxBufferSize))
        std::abort();
    // Where the exchange looks again: never past a prefix at which the end is found.
    for (size_t n : {size_t{0}, received.size() / 3, received.size() / 2, received.size()}) {
        const std::span<const uint8_t> prefix(received.data(), n);
        if (rxq::replyEnd(frame, echoOffset, expected, prefix) != 0)
            continue;
        const size_t notBefore = rxq::replyEndNotBefore(frame, echoOffset, expected, prefix);
        if (notBefore <= n || notBefore > size_t(rxq::kRxBufferSize))
            std::abort();
        if (notBefore - 1 <= received.size() &&
            rxq::replyEnd(frame, echoOffset, expected, std::span<const uint8_t>(received.data(), notBefore - 1)) != 0)
            std::abort();
    }
    // The exchange's scan as the bytes come, a few at a time: the same end at every step.
    rxq::ReplyEndScan scan(frame, echoOffset, expected);
    const size_t step = frame.empty() ? 1 : frame[0] % 8 + 1;
    for (size_t n = 0; n <= received.size(); n += step) {
        const std::span<const uint8_t> prefix(received.data(), n);
        const size_t at = rxq::replyEnd(frame, echoOffset, expected, prefix);
        if (scan.at(prefix) != at ||
            (at == 0 && scan.notBefore() != rxq::replyEndNotBefore(frame, echoOffset, expected, prefix)))
            std::abort();
    }
    (void)rxq::replyForm(frame);
    return 0;
}
