#pragma once
// One reading of one unit as the watch hands it to its sinks: plain data, no bus behind it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rxq::watch {

struct Reading {
    int64_t timeMs = 0;  // wall clock, ms since the epoch
    std::string bus;     // the --bus name
    int address = 0;
    int channel = 0;
    int index = 0;
    std::string unitId;  // 16 hex digits, empty where the module lists none
    bool sharedId = false;  // another unit of its module lists the same ID (ITU units may)
    int kind = 0;
    std::string text;
    std::optional<double> temperature, humidity, volts, milliamps;
    std::optional<int> inputs, outputs;
    std::string raw;      // the unit's value bytes in hex, where there were any
    bool failed = false;  // no answer, a failed sensor or a value that cannot be: the text says which
    int64_t pass = 0;     // the pass it was read in, counted from 1
    bool complete = true;  // false when a signal cut its pass short
};

using Pass = std::vector<Reading>;

// The module did not answer for this reading (a failed sensor keeps its bytes, a silent module has none).
inline bool noAnswer(const Reading& r) { return r.failed && r.raw.empty(); }

// One module's share of a pass: what the summary line and the database count.
struct ModuleSummary {
    int address = 0;
    int channel = 0;
    int readings = 0;
    int failed = 0;
    long malformed = 0;  // replies of the wrong form: a noisy bus shows here
};

struct PassSummary {
    int64_t number = 0;
    int64_t timeMs = 0;  // its start
    std::string bus;
    bool complete = true;
    std::vector<ModuleSummary> modules;
};

// "2026-12-24T08:15:02.125Z"
std::string isoUtcTime(int64_t epochMs);
// Local time with milliseconds and the UTC offset: "2026-12-24T08:15:02.125+01:00".
std::string isoLocalTime(int64_t epochMs);

// The text as a CSV field in double quotes, each quote in it doubled.
std::string csvQuoted(std::string_view text);

// The CSV columns of a watch log and one row of it (a failed reading has no kind nor values).
std::string csvHeader();
std::string csvRow(const Reading& r);

// PREFIX/BUS/<address>/<channel>/<unit ID, or the index where there is none>; an ID another unit
// of the module shares is followed by _<index>, so that each unit has a topic of its own.
std::string readingTopic(const std::string& prefix, const Reading& r);
// The small JSON object published for a reading.
std::string readingPayload(const Reading& r);

}  // namespace rxq::watch
