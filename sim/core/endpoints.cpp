/*
 * Turns bytes from the host into emissions with send times, by cutting them into frames and
 * letting the bus answer each one. The serial side can echo what it got and adds the converter's
 * delay; the gateway side adds wire time in both directions and may split a reply. Nothing waits
 * here: the times are reckoned from nowMs.
 */
#include "core/endpoints.h"

#include <algorithm>

namespace sim {

int converterLatencyMs(ConverterKind kind)
{
    switch (kind) {
    case ConverterKind::Rs232To485:
        return 1;
    case ConverterKind::UsbTo485:
        return 8;
    case ConverterKind::ComTo485:
        return 4;
    case ConverterKind::Rs232ToPlm:
        return 40;
    }
    return 1;
}

int64_t wireMs(int baud, int count)
{
    // Also keeps the division below from a zero rate, which GatewayConfig::baud gives for a code
    // out of range.
    if (baud <= 0)
        return 0;
    // Adding baud - 1 rounds up: 5 bytes at 9600 give 59599 / 9600, so 6 ms.
    return (static_cast<int64_t>(count) * 10000 + baud - 1) / baud;
}

std::vector<Emission> SerialEndpoint::receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs)
{
    std::vector<Emission> out;
    // The bytes have fully arrived at nowMs, so the echo is dated back to their start.
    if (converter_.echo && !bytes.empty())
        out.push_back({nowMs - wireMs(baud, static_cast<int>(bytes.size())), {bytes.begin(), bytes.end()}});
    framer_.feed(bytes, nowMs, [&](std::span<const uint8_t> frame) {
        if (auto reply = bus_.hear(frame, baud, nowMs, transport_))
            out.push_back({nowMs + reply->delayMs + converterLatencyMs(converter_.kind), std::move(reply->bytes)});
    });
    return out;
}

std::vector<Emission> GatewayEndpoint::receive(std::span<const uint8_t> bytes, int64_t nowMs)
{
    std::vector<Emission> out;
    framer_.feed(bytes, nowMs, [&](std::span<const uint8_t> frame) {
        // The gateway puts the frame on the bus at its own rate and sends the reply once complete.
        const int baud = config_.baud();
        const int64_t onBus = nowMs + wireMs(baud, static_cast<int>(frame.size()));
        auto reply = bus_.hear(frame, baud, onBus, transport_);
        if (!reply)
            return;
        const int64_t done = onBus + reply->delayMs + wireMs(baud, static_cast<int>(reply->bytes.size()));
        // No more parts than bytes, so no segment is empty.
        const int parts = std::clamp(settings_.replySegments, 1, static_cast<int>(reply->bytes.size()));
        const size_t size = reply->bytes.size();
        for (int p = 0; p < parts; ++p) {
            // Seven bytes in three parts are cut at 0, 2, 4 and 7.
            const size_t from = size * p / parts;
            const size_t to = size * (p + 1) / parts;
            out.push_back({done + static_cast<int64_t>(p) * settings_.segmentGapMs,
                           {reply->bytes.begin() + static_cast<long>(from), reply->bytes.begin() + static_cast<long>(to)}});
        }
    });
    return out;
}

}  // namespace sim
