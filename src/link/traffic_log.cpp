/*
 * Turns link traffic into tab-separated lines and appends them to a file or standard error. The
 * log functions at the end take a LinkContext, do nothing when it has no log, and otherwise name
 * the link and call the TrafficLog. Its public writers stamp the time, build an entry and pass it
 * to append, which formats, writes and flushes it. An exchange is timed by passing the value from
 * exchangeLogStart to logExchangeEnd.
 */
#include "link/traffic_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "link/escape_text.h"
#include "link/link_state.h"
#include "link/port_map.h"
#include "platform/clock.h"

namespace rxq {

std::string formatTrafficLine(const TrafficEntry& entry)
{
    std::string line = entry.time;
    switch (entry.direction) {
    case TrafficDirection::Sent: line += "\ttx\t"; break;
    case TrafficDirection::Received: line += "\trx\t"; break;
    case TrafficDirection::Wait: line += "\twait\t"; break;
    case TrafficDirection::Open: line += "\topen\t"; break;
    }
    line += entry.link;
    line += '\t';
    // A dash marks an absent number, so a real result or elapsed time of 0 still shows as 0.
    line += entry.result ? std::to_string(*entry.result) : "-";
    line += '\t';
    line += entry.elapsedMs ? std::to_string(*entry.elapsedMs) : "-";
    line += '\t';
    line += hexBytes(entry.bytes);
    line += '\t';
    // The note goes in unescaped, so it must hold no tab or newline; frame bytes are escaped
    // instead.
    const bool noted = entry.direction == TrafficDirection::Wait || entry.direction == TrafficDirection::Open;
    line += noted ? std::string(entry.note) : escapeBytes(entry.bytes);
    return line;
}

std::string localIsoTime(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    // Seconds and milliseconds come from one count, so they cannot disagree: 5123 ms gives second
    // 5 and the tail .123.
    const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    const int offset = static_cast<int>(local.tm_gmtoff / 60);
    // The sign is printed separately, so the hours and minutes come from the magnitude: -12600 s
    // is -210 minutes, printed as -03:30. The remainder keeps the hours below 24.
    const int magnitude = (offset < 0 ? -offset : offset) % (24 * 60);
    char tail[24];
    std::snprintf(tail, sizeof tail, ".%03d%c%02d:%02d", static_cast<int>(ms % 1000), offset < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return std::string(stamp) + tail;
}

std::unique_ptr<TrafficLog> TrafficLog::open(const std::string& path, std::string& error)
{
    // Standard error is passed as not owned, so destroying the log leaves it open for the rest of
    // the program.
    if (path == "-")
        return std::make_unique<TrafficLog>(stderr, false);
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        error = "cannot open traffic log " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<TrafficLog>(file, true);
}

// An empty time source is replaced by the local clock, so now_ can be called without a check. With
// owned set, out is closed by the destructor and must not be closed elsewhere.
TrafficLog::TrafficLog(std::FILE* out, bool owned, TimeSource now)
    : out_(out), owned_(owned), now_(now ? std::move(now) : [] { return localIsoTime(std::chrono::system_clock::now()); })
{
}

TrafficLog::~TrafficLog()
{
    if (owned_)
        std::fclose(out_);
}

void TrafficLog::write(TrafficDirection direction, std::string_view link, std::span<const uint8_t> bytes,
                       std::optional<int> result, std::optional<int64_t> elapsedMs)
{
    // The entry only borrows link and bytes; append has formatted them before this returns, so
    // callers may pass temporaries.
    append({now_(), direction, link, bytes, result, elapsedMs});
}

void TrafficLog::writeWait(std::string_view link, int64_t waitedMs, std::string_view why)
{
    append({now_(), TrafficDirection::Wait, link, {}, std::nullopt, waitedMs, why});
}

void TrafficLog::note(std::string_view link, std::string_view text)
{
    append({now_(), TrafficDirection::Open, link, {}, std::nullopt, std::nullopt, text});
}

void TrafficLog::append(const TrafficEntry& entry)
{
    const std::string line = formatTrafficLine(entry) + "\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size();
    // The flush runs even after a short write, and both must succeed: buffered output may meet a
    // full disk only here.
    if (std::fflush(out_) == 0 && written)
        return;
    // A log that cannot be written (a full disk) must not pass for a complete one: said once, counted.
    if (lostLines_++ == 0 && out_ != stderr)
        std::fprintf(stderr, "traffic log: a line could not be written (%s); the log is incomplete\n",
                     std::strerror(errno));
    // Clears the stream's error flag, so a later line is still tried and judged by its own
    // outcome.
    std::clearerr(out_);
}

std::string trafficLinkName(const LinkContext& link)
{
    // The name is built from the settings at the time of the call, so a line shows the link as
    // configured at that moment.
    if (link.settings.converterKind == ConverterKind::NetTo485)
        return link.state.gatewayHostText + ":" + std::to_string(link.settings.gatewayPort);
    return serialDevicePath(link, link.settings.comPort);
}

void logFrameSent(LinkContext& link, std::span<const uint8_t> frame)
{
    if (link.traffic)
        link.traffic->write(TrafficDirection::Sent, trafficLinkName(link), frame);
}

int64_t exchangeLogStart(LinkContext& link)
{
    // Without a log the clock is not read; the 0 is a placeholder that logExchangeEnd ignores when
    // it finds no log either.
    return link.traffic ? link.clock.nowMs() : 0;
}

void logExchangeEnd(LinkContext& link, int result, int64_t startMs)
{
    if (!link.traffic)
        return;
    // The result doubles as the byte count, so it is clamped to the buffer before the span is
    // made. A result of -1 logs no bytes, yet the line still shows -1.
    const size_t count = static_cast<size_t>(std::clamp(result, 0, kRxBufferSize));
    link.traffic->write(TrafficDirection::Received, trafficLinkName(link), std::span(link.state.rxBuffer.data(), count),
                        result, link.clock.nowMs() - startMs);
}

void logWait(LinkContext& link, int64_t waitedMs, std::string_view why)
{
    if (link.traffic)
        link.traffic->writeWait(trafficLinkName(link), waitedMs, why);
}

void logSerialOpened(LinkContext& link)
{
    // The device must already be in serialHandle when this is called; with none there, no line is
    // written.
    const platform::SerialDevice* device = link.state.serialHandle.get();
    if (!link.traffic || !device)
        return;
    std::string text = device->latencyNote();
    if (!text.empty())
        text += "; ";
    text += device->kernelRs485() ? "kernel RS-485 mode (RTS on send)" : "RTS driven by the program";
    link.traffic->note(trafficLinkName(link), text);
}

}  // namespace rxq
