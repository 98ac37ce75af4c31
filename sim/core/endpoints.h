#pragma once
// The two ways onto the bus: a serial converter (RS-232/USB/COM/power-line to RS-485) and the
// network gateway's TCP side. Both turn what arrived into timed emissions; neither reads a clock.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/discovery.h"
#include "core/framer.h"

namespace sim {

enum class ConverterKind { Rs232To485, UsbTo485, ComTo485, Rs232ToPlm };

struct Converter {
    ConverterKind kind = ConverterKind::Rs232To485;
    bool echo = false;
};

// Extra delay a converter adds before a reply reaches the host: USB polling and the power-line
// modem's turnaround are the slow ones.
int converterLatencyMs(ConverterKind kind);

// Wire time of `count` bytes at `baud` (10 bit times each), rounded up to whole milliseconds.
int64_t wireMs(int baud, int count);

// Bytes sent to the host: the first leaves at startMs, the next ones follow at wire time.
struct Emission {
    int64_t startMs = 0;
    std::vector<uint8_t> bytes;
};

class SerialEndpoint {
public:
    SerialEndpoint(Bus& bus, Converter converter, std::string transport = "serial")
        : bus_(bus), converter_(converter), transport_(std::move(transport)) {}
    SerialEndpoint(const SerialEndpoint&) = delete;
    // Takes the other's converter and partial frame; this one stays on its own bus.
    SerialEndpoint& operator=(const SerialEndpoint& other)
    {
        converter_ = other.converter_;
        transport_ = other.transport_;
        framer_ = other.framer_;
        return *this;
    }

    // `bytes` written by the host at `baud` have fully arrived at nowMs.
    std::vector<Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs);
    Converter& converter() { return converter_; }

private:
    Bus& bus_;
    Converter converter_;
    std::string transport_;
    Framer framer_;
};

struct GatewaySettings {
    int replySegments = 1;  // split each reply into this many TCP segments
    int segmentGapMs = 5;
    // The scenario fixed the address or port the gateway reports; otherwise the executable fills
    // in where it actually serves.
    bool addressGiven = false;
    bool portGiven = false;
};

// Forwards frames at the RS-485 rate of the gateway's configuration (changed over UDP).
class GatewayEndpoint {
public:
    GatewayEndpoint(Bus& bus, const GatewayConfig& config, GatewaySettings settings)
        : bus_(bus), config_(config), settings_(settings) {}
    GatewayEndpoint(const GatewayEndpoint&) = delete;
    // Takes the other's settings and partial frame; this one stays on its own bus and configuration.
    GatewayEndpoint& operator=(const GatewayEndpoint& other)
    {
        settings_ = other.settings_;
        framer_ = other.framer_;
        return *this;
    }
    // TCP data from a client at nowMs; the replies as TCP segments with their send times.
    std::vector<Emission> receive(std::span<const uint8_t> bytes, int64_t nowMs);
    GatewaySettings& settings() { return settings_; }

private:
    Bus& bus_;
    const GatewayConfig& config_;
    GatewaySettings settings_;
    const std::string transport_ = "tcp";
    Framer framer_{200};
};

}  // namespace sim
