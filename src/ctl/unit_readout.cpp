/*
 * Reads one module over the bus and formats its units as JSON or CSV. The calls build on each
 * other through UnitReadout: openReadout fills slot 0 of the table and the channel kinds,
 * listUnits fills the ID list, and readUnits fills a separate value listing. pathOf looks at the
 * module and channel to choose the listing and the reader, so both follow the same choice. The
 * formatters then join IDs and values by index. Failures are printed to standard error where they
 * are found and returned as exit codes, so a caller has just the code to pass on.
 */
#include "ctl/unit_readout.h"

#include <cstdio>
#include <ctime>

#include "ctl/exit_codes.h"
#include "link/exchange.h"
#include "modules/search.h"
#include "sensordata/channel_kinds.h"
#include "sensordata/id_listings.h"
#include "sensordata/module_groups.h"
#include "sensordata/value_readers.h"

namespace rxq::ctl {

namespace {

// The way a module and channel are listed and read. None is a channel of a mixed module marked as
// neither sensor nor Itu.
enum class Path { Sensor, Itu, Mixed, Fixed6183, None };

// For a mixed module the answer comes from the channel tables that updateChannelKinds fills, so
// openReadout must have run. kAllChannels is handled before c is used as an index, because the
// tables are indexed by single channels.
Path pathOf(const UnitReadout& r)
{
    const ModuleRecord& m = r.table->slots[0];
    const int c = r.channel;
    if (isMixedModule(m)) {
        if (c == kAllChannels)
            return Path::Mixed;
        if (r.units->sensorChannel[static_cast<size_t>(c)])
            return Path::Sensor;
        return r.units->ituChannel[static_cast<size_t>(c)] ? Path::Itu : Path::None;
    }
    if (isItuModule(m))
        return Path::Itu;
    if (isHumidityIoModule(m))
        return Path::Fixed6183;
    return Path::Sensor;
}

// Turns a nonzero result of a listing or reader into one line on standard error and an exit code.
// A lost link is tested first, since it explains the failure whatever the result says. The other
// cases differ in their text but share kExitNoAnswer.
int failure(const UnitReadout& r, int result, const char* what)
{
    const int address = r.table->slots[0].address;
    if (isLinkLost(r.cx.lastExchange)) {
        std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", linkLostLine(r.bus).c_str(), address);
        return kExitLinkLost;
    }
    // Result 2 is split by the last exchange: at 0 or above the module is reported as having no
    // units, below 0 as not answering.
    if (result == 1 || (result == 2 && r.cx.lastExchange >= 0))
        std::fprintf(stderr, "rxqctl: module %02XH has no units on that channel\n", address);
    else if (result == 3)
        std::fprintf(stderr, "rxqctl: module %02XH refused the %s\n", address, what);
    else
        std::fprintf(stderr, "rxqctl: module %02XH did not answer the %s\n", address, what);
    return kExitNoAnswer;
}

nlohmann::json optionalNumber(const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
nlohmann::json optionalNumber(const std::optional<int>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }

// Always quotes the field and doubles the quotes inside it, so a comma or quote in the text cannot
// shift the columns: a"b becomes "a""b".
std::string csvField(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Four decimals, so 21.5 is written as 21.5000. No value gives an empty field, which differs from
// 0.0000.
std::string csvNumber(const std::optional<double>& v)
{
    if (!v)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", *v);
    return text;
}

std::string csvNumber(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string(); }

// Only the low byte is shown, as two digits: 5 gives 05 and 0x128 gives 28.
std::string hexByte(int v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v & 0xFF);
    return text;
}

// Empty when the ID list has no entry i, as after listUnits on the Fixed6183 path, which lists
// nothing.
std::string unitId(const UnitReadout& r, size_t i)
{
    return i < r.ids.records.size() ? idHex(r.ids.records[i]) : std::string();
}

}  // namespace

// Only a single digit is taken, so "8" is refused even though kAllChannels has that value; "all"
// is the way to ask for it. "All" in mixed case is refused too.
std::optional<int> parseChannel(const std::string& text)
{
    if (text == "all" || text == "ALL")
        return kAllChannels;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '7')
        return text[0] - '0';
    return std::nullopt;
}

// Each step depends on the one before: open the bus, probe the address, read the parameters into
// slot 0, then derive the channel kinds from them. The caller sets r.channel beforehand, because
// it is copied into the tables at the end.
int openReadout(const CtlOptions& options, const std::string& gateway, int address, UnitReadout& r)
{
    std::string error;
    if (!openCtlBus(options, gateway, r.bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    // The probe first, so a module that is not there is told apart from one that stopped halfway.
    const ProbeResult probed = probeAddress(r.bus.link(), *r.table, static_cast<uint8_t>(address));
    // The 1 is a filler for a module that was not found; the probe result is tested before it and
    // decides the message.
    const int result = probed == ProbeResult::Found ? readModuleParams(r.bus.link(), *r.table, 0) : 1;
    // A link lost in either step is reported first, so it is not mistaken for a silent module.
    if (probed == ProbeResult::LinkLost || result == kReadLinkLost) {
        std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", linkLostLine(r.bus).c_str(), address);
        return kExitLinkLost;
    }
    if (probed != ProbeResult::Found) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer on the %s\n", address, busTried(options, r.bus).c_str());
        return kExitNoAnswer;
    }
    if (result != 0) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer every read\n", address);
        return kExitNoAnswer;
    }
    // The listings and readers work on these tables through r.cx, so the current module, the
    // channel kinds and the selected channel must be set before listUnits or readUnits.
    r.table->currentModule = 0;
    updateChannelKinds(r.table->slots[0], *r.units);
    r.units->selectedChannel = r.channel;
    return kExitOk;
}

// The Fixed6183 path succeeds with the ID list left as it was. None takes result 1, which failure
// reports as a channel without units unless the link is lost.
int listUnits(UnitReadout& r)
{
    int result = 0;
    switch (pathOf(r)) {
    case Path::Sensor: result = listChannelIds(r.cx, r.channel, nullptr, &r.ids); break;
    case Path::Itu: result = listItuIds(r.cx, r.channel, nullptr, &r.ids); break;
    case Path::Mixed: result = listMixedIds(r.cx, nullptr, &r.ids); break;
    case Path::Fixed6183: return kExitOk;
    case Path::None: result = 1; break;
    }
    return result == 0 ? kExitOk : failure(r, result, "ID list");
}

int readUnits(UnitReadout& r, ValueListing& out)
{
    // A listing reused from an earlier read starts empty, so old units cannot mix with new ones.
    out = {};
    int result = 0;
    switch (pathOf(r)) {
    case Path::Sensor: result = readSensorValues(r.cx, r.channel, nullptr, nullptr, &out); break;
    case Path::Itu: result = readItuValues(r.cx, r.channel, nullptr, nullptr, &out); break;
    case Path::Mixed: result = readMixedValues(r.cx, nullptr, nullptr, &out); break;
    case Path::Fixed6183:
        // Channel 3 holding two DS18B20, whatever channel was asked for.
        r.table->slots[0].channelSensorCount[3] = 2;
        // The JSON and CSV forms take the channel from r.channel, so they show 3 here whatever was
        // asked for.
        r.channel = 3;
        // No ID listing runs on this path, so the kinds of both units are set by hand before the
        // reader is called.
        r.units->sensorKind[3][0] = r.units->sensorKind[3][1] = 0x28;
        result = readSensorValues(r.cx, 3, nullptr, nullptr, &out);
        break;
    case Path::None: result = 1; break;
    }
    return result == 0 ? kExitOk : failure(r, result, "value read");
}

// Numbers are stored per channel, so a read of all channels has none, and neither does an index
// outside the table's row.
int unitNumber(const UnitReadout& r, int index)
{
    const ModuleRecord& m = r.table->slots[0];
    if (r.channel >= kAllChannels || index < 0 || index >= kMaxNumbersPerChannel)
        return -1;
    const Path p = pathOf(r);
    // The Itu path needs no further condition. The sensor path needs the numbers loaded, and for a
    // storage humidity model it shows them on channel 0 alone.
    if (p == Path::Itu || (p == Path::Sensor && m.numbersLoaded && !(isStorageHumidityModel(m.modelCode) && r.channel > 0)))
        return m.sensorNumbers[static_cast<size_t>(r.channel)][static_cast<size_t>(index)];
    return -1;
}

nlohmann::json idsJson(const UnitReadout& r)
{
    nlohmann::json units = nlohmann::json::array();
    for (size_t i = 0; i < r.ids.records.size(); ++i) {
        const int number = unitNumber(r, static_cast<int>(i));
        units.push_back({{"index", i},
                         {"number", number < 0 ? nlohmann::json(nullptr) : nlohmann::json(number)},
                         {"id", idHex(r.ids.records[i])},
                         {"kind", hexByte(r.ids.records[i][0])},
                         {"line", r.ids.lines[i]}});
    }
    nlohmann::json notes = nlohmann::json::array();
    // Lines past the last record have no unit: with 2 records and 3 lines, lines[2] becomes a
    // note.
    for (size_t i = r.ids.records.size(); i < r.ids.lines.size(); ++i)
        notes.push_back(r.ids.lines[i]);
    return {{"address", hexByte(r.table->slots[0].address)}, {"channel", r.channel}, {"units", units}, {"notes", notes}};
}

// Unit i of the values is given the ID at index i, so the ID list should come from the same
// channel. Without one the ID is null and the values still stand.
nlohmann::json valuesJson(const UnitReadout& r, const ValueListing& values)
{
    nlohmann::json units = nlohmann::json::array();
    for (size_t i = 0; i < values.units.size(); ++i) {
        const ValueLine& u = values.units[i];
        const int number = unitNumber(r, static_cast<int>(i));
        const std::string id = unitId(r, i);
        nlohmann::json bytes = nlohmann::json::array();
        for (uint8_t b : u.bytes)
            bytes.push_back(b);
        units.push_back({{"index", i},
                         {"number", number < 0 ? nlohmann::json(nullptr) : nlohmann::json(number)},
                         {"id", id.empty() ? nlohmann::json(nullptr) : nlohmann::json(id)},
                         {"kind", hexByte(u.kind)},
                         {"bytes", bytes},
                         {"line", u.text()},
                         {"text", u.reading.text},
                         {"temperature", optionalNumber(u.reading.temperature)},
                         {"humidity", optionalNumber(u.reading.humidity)},
                         {"volts", optionalNumber(u.reading.volts)},
                         {"milliamps", optionalNumber(u.reading.milliamps)},
                         {"inputs", optionalNumber(u.reading.inputs)},
                         {"outputs", optionalNumber(u.reading.outputs)}});
    }
    return {{"address", hexByte(r.table->slots[0].address)},
            {"channel", r.channel},
            {"units", units},
            {"notes", values.notes}};
}

// The column order is repeated by hand in csvRows; a column added or moved here must change there
// too.
std::string csvHeader() { return "time,address,channel,index,id,kind,text,temperature,humidity,volts,milliamps,inputs,outputs\n"; }

std::string csvRows(const UnitReadout& r, const ValueListing& values, const std::string& isoTime)
{
    std::string out;
    for (size_t i = 0; i < values.units.size(); ++i) {
        const ValueLine& u = values.units[i];
        const ValueReading& v = u.reading;
        // Only the text goes through csvField; the other fields are written bare, isoTime exactly
        // as the caller passes it.
        out += isoTime + "," + hexByte(r.table->slots[0].address) + "," + std::to_string(r.channel) + "," +
               std::to_string(i) + "," + unitId(r, i) + "," + hexByte(u.kind) + "," + csvField(v.text) + "," +
               csvNumber(v.temperature) + "," + csvNumber(v.humidity) + "," + csvNumber(v.volts) + "," +
               csvNumber(v.milliamps) + "," + csvNumber(v.inputs) + "," + csvNumber(v.outputs) + "\n";
    }
    return out;
}

// The milliseconds are split off first because strftime works in whole seconds: 1500 gives second
// 1 and ".500".
std::string isoLocalTime(int64_t epochMs)
{
    const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[8];
    std::strftime(zone, sizeof zone, "%z", &local);  // +hhmm
    char text[64];
    // ISO 8601's extended form wants a colon in the offset and %z gives none: from "+0100", %.3s
    // takes "+01" and zone + 3 gives "00", which makes "+01:00".
    std::snprintf(text, sizeof text, "%s.%03d%.3s:%.2s", date, static_cast<int>(epochMs % 1000), zone, zone + 3);
    return text;
}

}  // namespace rxq::ctl
