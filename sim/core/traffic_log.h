#pragma once
// Every frame the bus heard and every reply it sent, with the bus transport and the time, kept in
// memory for tests and optionally handed to a sink (the executable writes JSON lines to a file).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct LogEntry {
    int64_t atMs = 0;       // caller's clock (the executable: ms since start)
    std::string transport;  // "serial", "pty", "tcp", "udp"
    std::string direction;  // "rx" heard by the simulator, "tx" sent by it, "collision" a frame that met a reply
    int baud = 0;
    std::vector<uint8_t> bytes;
};

std::string toJsonLine(const LogEntry& entry);  // one line, no newline

class TrafficLog {
public:
    void add(LogEntry entry);
    // Whether an entry added now goes anywhere: a bus whose log is neither kept nor sunk skips
    // building its entries.
    bool wanted() const { return keep_ || sink_; }
    const std::vector<LogEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    void setSink(std::function<void(const LogEntry&)> sink) { sink_ = std::move(sink); }
    void keepInMemory(bool keep) { keep_ = keep; }
    // Frames heard (direction "rx"), as text, in order: what a test asserts the program sent.
    std::vector<std::string> heardFrames() const;

private:
    std::vector<LogEntry> entries_;
    std::function<void(const LogEntry&)> sink_;
    bool keep_ = true;
};

}  // namespace sim
