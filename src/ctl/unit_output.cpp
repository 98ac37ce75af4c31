/*
 * Turns a module read into what the user sees: JSON documents or plain lines on standard output.
 * openReadout must succeed first, since the functions after it take the module's address from slot
 * 0 of the table it fills. IDs and values are separate lists joined by index, so unit i of a value
 * listing takes its ID, number and CRC result from entry i of the ID list. Anything the read did
 * not supply becomes null in the JSON, so the keys stay the same for each unit.
 */
#include "ctl/unit_output.h"

#include <cstdio>

#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "io/io_bits.h"
#include "link/commands.h"
#include "modules/format_text.h"

namespace rxq::ctl {
namespace {

// An empty optional becomes null, which keeps a missing reading apart from a reading of 0.
nlohmann::json optionalNumber(const std::optional<double>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }
nlohmann::json optionalNumber(const std::optional<int>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); }

// Three outcomes: true, false, or null when the list is shorter than i or holds no result for that
// unit.
nlohmann::json crcJson(const UnitReadout& r, size_t i)
{
    if (i >= r.ids.crcOk.size() || !r.ids.crcOk[i])
        return nullptr;
    return *r.ids.crcOk[i];
}

}  // namespace

// A bus that does not open ends here with kExitOpenFailed, before the module is read; otherwise
// the code comes from readModule.
int openReadout(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus, UnitReadout& r)
{
    std::string error;
    if (!openCtlBus(options, gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    return readModule(address, r);
}

nlohmann::json idsJson(const UnitReadout& r)
{
    nlohmann::json units = nlohmann::json::array();
    for (size_t i = 0; i < r.ids.records.size(); ++i) {
        // unitNumber gives a negative value when there is no number to show, and that becomes
        // null.
        const int number = unitNumber(r, static_cast<int>(i));
        units.push_back({{"index", i},
                         {"number", number < 0 ? nlohmann::json(nullptr) : nlohmann::json(number)},
                         {"id", idHex(r.ids.records[i])},
                         {"crcOk", crcJson(r, i)},
                         {"kind", hexByteText(decodedKind(r, i))},
                         {"family", hexByteText(r.ids.records[i][0])},
                         {"line", r.ids.lines[i]}});
    }
    nlohmann::json notes = nlohmann::json::array();
    // The first lines belong to the records one to one, and the rest are notes: with 3 records and
    // 4 lines, lines[3] is the single note.
    for (size_t i = r.ids.records.size(); i < r.ids.lines.size(); ++i)
        notes.push_back(r.ids.lines[i]);
    return {{"address", addressJson(r.table->slots[0].address)}, {"channel", r.channel}, {"units", units}, {"notes", notes}};
}

namespace {

// A given doubts list replaces the implausibleValue test altogether. A unit past its end, or one
// with an empty entry, has no doubt even if implausibleValue would find one.
std::string doubtOf(const ValueListing& values, const std::vector<std::string>* doubts, size_t i)
{
    if (doubts)
        return i < doubts->size() ? (*doubts)[i] : std::string();
    return implausibleValue(values.units[i]);
}

}  // namespace

nlohmann::json valuesJson(const UnitReadout& r, const ValueListing& values, const std::vector<std::string>* doubts)
{
    nlohmann::json units = nlohmann::json::array();
    for (size_t i = 0; i < values.units.size(); ++i) {
        const ValueLine& u = values.units[i];
        const int number = unitNumber(r, static_cast<int>(i));
        // The ID may be empty, since values can be shown when the ID list is missing or shorter.
        const std::string id = unitId(r, i);
        nlohmann::json bytes = nlohmann::json::array();
        for (uint8_t b : u.bytes)
            bytes.push_back(b);
        units.push_back({{"index", i},
                         {"number", number < 0 ? nlohmann::json(nullptr) : nlohmann::json(number)},
                         {"id", id.empty() ? nlohmann::json(nullptr) : nlohmann::json(id)},
                         {"crcOk", crcJson(r, i)},
                         {"kind", hexByteText(u.kind)},
                         {"bytes", bytes},
                         {"line", u.text()},
                         {"text", u.reading.text},
                         {"temperature", optionalNumber(u.reading.temperature)},
                         {"humidity", optionalNumber(u.reading.humidity)},
                         {"volts", optionalNumber(u.reading.volts)},
                         {"milliamps", optionalNumber(u.reading.milliamps)},
                         {"inputs", optionalNumber(u.reading.inputs)},
                         {"outputs", optionalNumber(u.reading.outputs)}});
        // The doubt is added to the unit just pushed, so this has to follow the push_back.
        const std::string doubt = doubtOf(values, doubts, i);
        units.back()["implausible"] = doubt.empty() ? nlohmann::json(nullptr) : nlohmann::json(doubt);
    }
    return {{"address", addressJson(r.table->slots[0].address)},
            {"channel", r.channel},
            {"units", units},
            {"notes", values.notes}};
}

void printValues(const UnitReadout& r, const ValueListing& values, bool json, const std::vector<std::string>* doubts)
{
    if (json) {
        printJson(valuesJson(r, values, doubts));
    } else {
        // The line as the data display shows it, the doubt after it.
        for (size_t i = 0; i < values.units.size(); ++i) {
            const std::string doubt = doubtOf(values, doubts, i);
            std::printf("%s%s\n", values.units[i].text().c_str(), doubt.empty() ? "" : ("  [implausible: " + doubt + "]").c_str());
        }
        for (const std::string& note : values.notes)
            std::printf("%s\n", note.c_str());
    }
    // Output to a pipe or file is buffered in blocks; flushing here lets a reader see each pass of
    // a watch as it is made.
    std::fflush(stdout);
}

}  // namespace rxq::ctl
