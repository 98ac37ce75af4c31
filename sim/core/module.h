#pragma once
// One bus module: its identity, configuration and units, and how it answers the frames addressed
// to it. All entry points take the bus time; a module never reads a clock.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/unit.h"

namespace sim {

enum class WorkMode { None, Search, Storage };

struct AlarmParams {
    int highTemp = 40;
    int lowTemp = -10;
    uint8_t tempHysteresis = 2;
    uint8_t highHum = 80;
    uint8_t lowHum = 20;
    uint8_t humHysteresis = 5;
    std::array<uint8_t, 4> tempEnable{0xFF, 0x00, 0x00, 0x00};
    std::array<uint8_t, 2> humEnable{0x01, 0x01};
    bool operator==(const AlarmParams&) const = default;
};

// Misbehaviour of replies for tests; probabilities are drawn from the bus's seeded generator.
struct ReplyFaults {
    double dropProbability = 0.0;
    double corruptProbability = 0.0;
    double garbageProbability = 0.0;
    int extraDelayMs = 0;
    bool operator==(const ReplyFaults&) const = default;
};

// Reply faults aimed at one command: only the replies to frames that begin with `only`, in which
// "AA" at the second and third characters stands for the module's address ("#AA0", "$AAM", "/AA").
struct AimedFault : ReplyFaults {
    std::string only;
    bool matches(std::span<const uint8_t> frame, uint8_t address) const;
    bool operator==(const AimedFault&) const = default;
};

// A frame start an aimed fault may name: 1..16 printable characters, no blank.
bool validAimedFrame(const std::string& only);
inline constexpr size_t kMaxAimedFaults = 64;

struct Faults : ReplyFaults {
    int silentAfterFrames = -1;  // -1: never
    int refuseNumberEntries = 0;  // the next N number downloads (/AAn, ^AAn) are refused
    std::vector<AimedFault> aimed;
    bool operator==(const Faults&) const = default;
};

struct Channel {
    std::vector<Unit> units;    // sensors or ITU units, in list order
    std::vector<Unit> ioUnits;  // 6184 IO units
    bool itu = false;           // 6245/6246: this channel carries ITU units
    bool operator==(const Channel&) const = default;
};

struct Module {
    // Identity and configuration.
    uint8_t address = 0;
    int model = 5583;
    uint8_t typeCode = 0x80;
    uint8_t formatCode = 0x00;
    int baud = 9600;
    std::string name = "RXQ5583";  // 7 characters, model code at 3-6
    std::string firmware = "V1.00";  // 5 characters
    WorkMode workMode = WorkMode::None;
    uint8_t errorChannels = 0;
    uint8_t forcedWarnings = 0;
    uint8_t channelMask = 0xFF;
    std::array<Channel, 8> channels;
    AlarmParams alarm;
    uint8_t dioInputs = 0xFF;   // 6183, active low
    uint8_t dioOutputs = 0xFF;
    int ioReplyLength = 5;      // 6183: #AA0 and /AA answered in 5 bytes, or 6 with a ':' before the CR
    Faults faults;

    // Run-time state.
    int64_t silentUntilMs = 0;    // restarting or storing: hears nothing before this
    bool restartPending = false;  // apply downloaded settings when the pause is over
    bool silenced = false;        // switched off by a control line
    int framesHeard = 0;

    bool isMixed() const { return model == 6245 || model == 6246; }
    bool isItuModule() const { return model == 6243 || model == 6281; }
    bool channelIsItu(int ch) const { return isItuModule() || (isMixed() && channels[ch].itu); }
    bool isStorage() const { return model >= 5784 && model <= 5786; }
    Ds2438Form ds2438Form() const;
    int listedCount(int ch) const;
    int listedIoCount(int ch) const;
    int unitTotal() const;
    uint8_t warningChannels() const;  // duplicate numbers on a channel, or forced
    uint8_t faultCode() const;

    // Apply what a restart applies: downloaded numbers and ITU settings, the unit lists.
    void restart();
    // Catch up with time: a finished pause ends and applies its restart.
    void tick(int64_t busMs)
    {
        if (restartPending && busMs >= silentUntilMs)
            restart();
    }

    // The same identity, configuration, units and state, field by field.
    bool operator==(const Module&) const = default;
};

// The answer of `module` to a frame addressed to it (CR included), or nothing. Changes the module
// as the frame asks (address, baud, outputs, numbering, pauses).
std::optional<std::vector<uint8_t>> answerFrame(Module& module, std::span<const uint8_t> frame, int64_t busMs);

// Restart pauses: a reset, and storing a new work mode.
int64_t resetPauseMs(const Module& module);
int64_t storePauseMs(const Module& module);

// "%02X" of a byte, and a strict upper-case hex pair (nothing for other characters).
inline constexpr char kHexDigits[] = "0123456789ABCDEF";
std::string hex2(uint8_t value);
std::optional<uint8_t> parseHexPair(uint8_t hi, uint8_t lo);

}  // namespace sim
