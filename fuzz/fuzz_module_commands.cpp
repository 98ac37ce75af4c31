// The configuration write's and the reset's confirmations over the fake serial line on the
// virtual clock, the far end answering the first frame with a piece of the input and the retries
// with silence. A confirmation is taken only from a reply in form, whole in that piece: "!", the
// old or the new address and CR for the configuration; ">" and the address for the reset (what
// comes before it may be noise a retry flushed). The reply offset is the short frames' afterwards, and the
// exchange ends within its timeout. Layout: flags byte (bit 0: echo, bit 1: end rule, bit 2: the
// reset instead of the configuration), the address, the new address, the baud index, then the
// answer: a delay in ms and a piece (16-bit length, bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_reader.h"
#include "check.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "modules/module_commands.h"

using fuzz::check;

namespace {

constexpr int kLongestPiece = 32;

bool pieceHolds(const std::vector<uint8_t>& piece, char lead, uint8_t address, bool endsInCr)
{
    const auto digits = rxq::formatAddressDigits(address);
    std::vector<uint8_t> form{static_cast<uint8_t>(lead), static_cast<uint8_t>(digits[0]),
                              static_cast<uint8_t>(digits[1])};
    if (endsInCr)
        form.push_back('\r');
    return std::search(piece.begin(), piece.end(), form.begin(), form.end()) != piece.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    rxq::ModuleRecord module;
    module.address = input.byte();
    const uint8_t newAddress = input.byte();
    const int baudIndex = input.byte() % 8;
    const uint8_t delayMs = input.byte();
    const std::vector<uint8_t> piece = input.bytes(input.word() % kLongestPiece);
    // The one answer, laid out as the fake line's far end reads it; the retries then hear nothing.
    std::vector<uint8_t> answer{delayMs, 0, static_cast<uint8_t>(piece.size())};
    answer.insert(answer.end(), piece.begin(), piece.end());
    fuzz::ByteReader answerReader(answer);

    fuzz::InputSerialLink serial(answerReader, flags & 1, kLongestPiece);
    rxq::LinkState& state = serial.state;
    if (!serial.open(flags & 1, flags & 2))
        return 0;
    const int normalOffset = state.replyOffset;

    if (flags & 4) {
        const int reset = rxq::resetModule(serial.link, module.address);
        check(reset == rxq::kModuleAccepted || reset == rxq::kModuleRefused || reset == rxq::kModuleNoAnswer ||
              reset == rxq::kLinkLost);
        if (reset == rxq::kModuleAccepted)
            check(pieceHolds(piece, '>', module.address, false));
    } else {
        const int config = rxq::sendModuleConfig(serial.link, module, newAddress, baudIndex);
        check(config == rxq::kModuleAccepted || config == rxq::kModuleNoAnswer ||
              config == rxq::kConfigWrongAnswer || config == rxq::kLinkLost);
        if (config == rxq::kModuleAccepted)
            check(pieceHolds(piece, '!', module.address, true) || pieceHolds(piece, '!', newAddress, true));
    }
    check(state.replyOffset == normalOffset);
    // One frame's wait: the far end's delay and the timeout, never an open-ended loop.
    check(serial.clock.nowMs() < 10'000);
    rxq::closeSerialLink(serial.link);
    return 0;
}
