/*
 * Renders frames as JSON lines and routes each added entry to a sink, to memory, or to both.
 * heardFrames sees only entries that were added while keeping was on.
 */
#include "core/traffic_log.h"

#include <nlohmann/json.hpp>

#include "core/module.h"

namespace sim {

std::string toJsonLine(const LogEntry& e)
{
    std::string hex;
    std::string text;
    for (uint8_t b : e.bytes) {
        if (!hex.empty())
            hex += ' ';
        hex += hex2(b);
        // Replacing bytes outside printable ASCII with dots keeps the text valid UTF-8, which
        // dump() requires.
        text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    }
    const nlohmann::json line{{"t", e.atMs}, {"transport", e.transport}, {"dir", e.direction},
                              {"baud", e.baud}, {"hex", hex}, {"text", text}};
    return line.dump();
}

void TrafficLog::add(LogEntry entry)
{
    if (sink_)
        sink_(entry);
    // The sink has to read the entry first, because this move empties it.
    if (keep_)
        entries_.push_back(std::move(entry));
}

std::vector<std::string> TrafficLog::heardFrames() const
{
    std::vector<std::string> out;
    for (const LogEntry& e : entries_)
        if (e.direction == "rx")
            out.emplace_back(e.bytes.begin(), e.bytes.end());
    return out;
}

}  // namespace sim
