/*
 * Keeps a module's unit lists, warnings and restarts, and helps with hex digits and aimed faults.
 * Downloaded numbers and settings wait in the units until Module::tick finds the pause over and
 * calls restart, which applies them and sets `listed` from `present`. Counts, duplicate warnings
 * and pause lengths go by `listed`, not by `present`.
 */
#include "core/module.h"

#include <algorithm>
#include <bitset>

namespace sim {

std::string hex2(uint8_t value)
{
    return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

std::optional<uint8_t> parseHexPair(uint8_t hi, uint8_t lo)
{
    auto digit = [](uint8_t c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const int h = digit(hi);
    const int l = digit(lo);
    if (h < 0 || l < 0)
        return std::nullopt;
    return static_cast<uint8_t>(h * 16 + l);
}

bool validAimedFrame(const std::string& only)
{
    // Bytes from 0x80 up fail one of the two comparisons whether char is signed or not.
    return !only.empty() && only.size() <= 16 &&
           std::all_of(only.begin(), only.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool AimedFault::matches(std::span<const uint8_t> frame, uint8_t address) const
{
    if (only.empty() || only.size() > frame.size())
        return false;
    // For "#AA0" and address 0x1F the frame "#1F0" matches: the loop skips the two address
    // characters, and the return compares them as a hex pair. A pair that does not parse equals no
    // address.
    const bool addressed = only.size() >= 3 && only[1] == 'A' && only[2] == 'A';
    for (size_t i = 0; i < only.size(); ++i) {
        if (addressed && (i == 1 || i == 2))
            continue;
        if (frame[i] != static_cast<uint8_t>(only[i]))
            return false;
    }
    return !addressed || parseHexPair(frame[1], frame[2]) == address;
}

Ds2438Form Module::ds2438Form() const
{
    return (model == 5883 || isMixed()) ? Ds2438Form::Voltage : Ds2438Form::Humidity;
}

int Module::listedCount(int ch) const
{
    return static_cast<int>(std::count_if(channels[ch].units.begin(), channels[ch].units.end(),
                                          [](const Unit& u) { return u.listed; }));
}

int Module::listedIoCount(int ch) const
{
    return static_cast<int>(std::count_if(channels[ch].ioUnits.begin(), channels[ch].ioUnits.end(),
                                          [](const Unit& u) { return u.listed; }));
}

int Module::unitTotal() const
{
    int total = 0;
    for (int ch = 0; ch < 8; ++ch)
        total += listedCount(ch) + listedIoCount(ch);
    return total;
}

uint8_t Module::warningChannels() const
{
    uint8_t mask = forcedWarnings;
    for (int ch = 0; ch < 8; ++ch) {
        std::bitset<256> seen;
        for (const Unit& u : channels[ch].units) {
            if (!u.listed)
                continue;
            // Number 0 counts like any other, so two listed units at 0 on channel 2 set 0x04.
            if (seen[u.number])
                mask |= static_cast<uint8_t>(1u << ch);
            seen[u.number] = true;
        }
    }
    return mask;
}

uint8_t Module::faultCode() const
{
    uint8_t code = 0;
    if (errorChannels)
        code |= 0x01;
    if (warningChannels())
        code |= 0x02;
    return code;
}

void Module::restart()
{
    // Cleared so that the next tick does not restart again.
    restartPending = false;
    for (Channel& channel : channels) {
        for (auto* list : {&channel.units, &channel.ioUnits}) {
            for (Unit& u : *list) {
                if (u.pendingNumber)
                    u.number = *u.pendingNumber;
                if (u.pendingSetting)
                    u.id[2] = *u.pendingSetting;
                u.pendingNumber.reset();
                u.pendingSetting.reset();
                // Here an unplugged unit leaves the list and a plugged one joins it.
                u.listed = u.present;
            }
        }
    }
}

// With 25 listed units a reset takes 4000 ms and a store 3250 ms.
int64_t resetPauseMs(const Module& module) { return 3000 + 40LL * module.unitTotal(); }

int64_t storePauseMs(const Module& module) { return 3000 + 10LL * module.unitTotal(); }

}  // namespace sim
