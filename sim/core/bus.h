#pragma once
// The RS-485 bus: the modules on it, what they answer to a frame sent at a baud rate, the
// seeded faults, and the traffic log. Times are the caller's milliseconds (real or virtual);
// `epochMs` is when the scenario started, the origin of the sensors' value functions.
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/module.h"
#include "core/traffic_log.h"

namespace sim {

struct BusReply {
    std::vector<uint8_t> bytes;
    int64_t delayMs = 0;  // from the end of the frame to the first reply byte
};

// Where a unit sits: module address, channel, position in the channel's unit list.
struct UnitRef {
    uint8_t address = 0;
    int channel = 0;
    int index = 0;
    bool io = false;  // a 6184 IO unit rather than a sensor
};

class Bus {
public:
    explicit Bus(uint64_t seed = 1) : rng_(seed) {}

    std::vector<Module> modules;
    Faults faults;         // for every module, on top of each module's own
    int64_t epochMs = 0;
    int processingMs = 3;  // a module's reaction time after the frame's last byte

    // A frame (CR included) heard at `baud`, complete at nowMs. Every module at that rate and
    // address answers; answers that meet on the wire come out as the AND of their bytes. A frame
    // that was on the wire while an earlier reply was is garbled: nobody answers it.
    std::optional<BusReply> hear(std::span<const uint8_t> frame, int baud, int64_t nowMs, const std::string& transport);

    void reseed(uint64_t seed) { rng_.seed(seed); }
    TrafficLog& log() { return log_; }
    const TrafficLog& log() const { return log_; }

    // Control.
    Module* module(uint8_t address);
    Unit* unit(const UnitRef& ref);
    bool setTemperature(const UnitRef& ref, double celsius);
    bool setHumidity(const UnitRef& ref, double percent);
    bool setPresent(const UnitRef& ref, bool present);  // unplug / plug
    bool setSilenced(uint8_t address, bool silenced);

private:
    // Changes `reply` as the faults say; false: dropped.
    bool applyFaults(const ReplyFaults& f, std::vector<uint8_t>& reply, int64_t& delay);
    std::mt19937_64 rng_;
    TrafficLog log_;
    // The last reply on the wire: a frame sent meanwhile meets it on the half-duplex bus and is
    // heard by nobody.
    int64_t replyFromMs_ = 0;
    int64_t replyUntilMs_ = 0;
};

}  // namespace sim
