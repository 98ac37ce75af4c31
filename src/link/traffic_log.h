#pragma once
// The traffic log: one line per frame sent or received on the module link (and per gateway
// datagram), flushed as it is written so that a crash or a pulled cable loses nothing before it.
// Lines are tab-separated:
//   TIME  DIR  LINK  RESULT  ELAPSED  HEX  TEXT
// TIME is local ISO 8601 with milliseconds; DIR is "tx" or "rx"; LINK the device path or
// ADDRESS:PORT; RESULT and ELAPSED (ms) are the exchange's for a module reply and "-" otherwise;
// HEX the bytes as hex pairs and TEXT the same bytes escaped (\r, \n, \t, \\, \xNN).
// A pause between exchanges is a "wait" line: ELAPSED the ms waited, HEX empty, TEXT why.
// When a serial link opens, an "open" line says in TEXT what is in force on the port (low latency,
// the USB latency timer, RS-485 direction); RESULT and ELAPSED "-", HEX empty.
// Writing a line never sleeps and never touches the link's clock, so no wait changes with it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rxq {

struct LinkContext;

enum class TrafficDirection { Sent, Received, Wait, Open };

struct TrafficEntry {
    std::string time;
    TrafficDirection direction = TrafficDirection::Sent;
    std::string_view link;
    std::span<const uint8_t> bytes;
    std::optional<int> result;       // a module exchange's result
    std::optional<int64_t> elapsedMs;
    std::string_view note{};  // a wait line's reason, an open line's settings
};

// The line of an entry, without its newline.
std::string formatTrafficLine(const TrafficEntry& entry);

// "2026-12-24T08:37:22.123+01:00": local time with milliseconds and the zone's offset.
std::string localIsoTime(std::chrono::system_clock::time_point when);

class TrafficLog {
public:
    using TimeSource = std::function<std::string()>;

    // Opens path for appending ("-": standard error). Null with one operator line in error when
    // the file cannot be opened.
    static std::unique_ptr<TrafficLog> open(const std::string& path, std::string& error);

    // Writes to out (not closed unless owned); now gives each line's time.
    TrafficLog(std::FILE* out, bool owned, TimeSource now = {});
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    void write(TrafficDirection direction, std::string_view link, std::span<const uint8_t> bytes,
               std::optional<int> result = std::nullopt, std::optional<int64_t> elapsedMs = std::nullopt);
    void writeWait(std::string_view link, int64_t waitedMs, std::string_view why);

    // The "open" line of a link: what is in force on it.
    void note(std::string_view link, std::string_view text);
    // Lines that could not be written (the first one is said on standard error).
    int64_t lostLines() const { return lostLines_; }

private:
    void append(const TrafficEntry& entry);

    std::FILE* out_;
    bool owned_;
    TimeSource now_;
    int64_t lostLines_ = 0;
};

// What the log calls the link of a context: the serial device path, or the gateway's ADDRESS:PORT.
std::string trafficLinkName(const LinkContext& link);

// The calls at the places frames go through; each does nothing without a log. A frame put on the
// link; the start of an exchange (its time); its end: what rxBuffer holds (nothing for a negative
// result), the result and the time since the start.
void logFrameSent(LinkContext& link, std::span<const uint8_t> frame);
int64_t exchangeLogStart(LinkContext& link);
void logExchangeEnd(LinkContext& link, int result, int64_t startMs);
// A pause between exchanges: how long it waited (0: skipped) and why.
void logWait(LinkContext& link, int64_t waitedMs, std::string_view why);
// The serial link's "open" line: the port's latency settings and who drives RTS.
void logSerialOpened(LinkContext& link);

}  // namespace rxq
