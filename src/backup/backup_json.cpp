/*
 * Turns a BusBackup into a JSON document and back. Writing walks from the bus down to modules,
 * channels and units. Reading takes the same way down through backupOf, moduleOf and unitOf, which
 * fetch values through small checking readers; these are given the place they read, such as
 * modules[0].channels[1].units[2], and throw Refused at the first value that does not fit.
 * parseBackup catches that and returns its line, so a caller gets a complete backup or one
 * refusal. The two directions are tied: a key or range changed in the writers has to be changed in
 * the readers too.
 */
#include "backup/backup_json.h"

#include <cstdint>
#include <set>
#include <span>

#include "link/commands.h"
#include "sensordata/onewire_crc.h"

namespace rxq::backup {

using nlohmann::json;

namespace {

json unitJson(const UnitBackup& u)
{
    // A value the unit does not have is written as null and its key is kept, because the reading
    // side refuses a missing key.
    json j{{"id", idText(u.id)},
           {"crcOk", u.crcOk ? json(*u.crcOk) : json(nullptr)},
           {"kind", hexByteText(u.kind)},
           {"number", u.number ? json(*u.number) : json(nullptr)}};
    return j;
}

}  // namespace

json moduleJson(const ModuleBackup& m)
{
    json j{{"address", hexByteText(m.address)}, {"answered", m.answered}};
    // A silent module ends with three keys. moduleOf stops at the same point, so the settings are
    // neither written nor asked for.
    if (!m.answered) {
        j["problem"] = m.problem;
        return j;
    }
    j["baud"] = m.baud;
    j["typeCode"] = m.typeCode;
    j["formatCode"] = m.formatCode;
    j["name"] = m.name;
    j["modelCode"] = m.modelCode;
    j["firmware"] = m.firmware;
    j["workMode"] = m.workMode;
    j["channelMask"] = m.channelMask;
    j["sensorChannelMask"] = m.sensorChannelMask;
    j["ituChannelMask"] = m.ituChannelMask;
    json channels = json::array();
    for (const ChannelBackup& c : m.channels) {
        json units = json::array();
        for (const UnitBackup& u : c.units)
            units.push_back(unitJson(u));
        json io = json::array();
        for (const UnitId& id : c.ioUnits)
            io.push_back(idText(id));
        channels.push_back({{"channel", c.channel}, {"units", units}, {"ioUnits", io}});
    }
    j["channels"] = channels;
    return j;
}

json backupJson(const BusBackup& b)
{
    json modules = json::array();
    for (const ModuleBackup& m : b.modules)
        modules.push_back(moduleJson(m));
    return {{"format", kBackupFormat},
            {"schema", b.schema},
            {"time", b.time},
            {"bus", {{"link", b.bus.link}, {"baud", b.bus.baud}, {"converter", b.bus.converter}}},
            {"modules", modules}};
}

namespace {

// A sensor's number and an ITU unit's address both end at 64.
constexpr int kMaxNumberOnFile = 64;

// A refusal with the place of the value in the document.
struct Refused {
    std::string line;
};

// Being noreturn, it lets the readers go on without an else: past a check, the iterator in member
// or the optional in unitId is known to hold a value.
[[noreturn]] void refuse(const std::string& where, const std::string& what) { throw Refused{where + ": " + what}; }

// The reference points into the parsed document, so it is good only while that document lives and
// is not altered.
const json& member(const json& object, const std::string& where, const char* name)
{
    if (!object.is_object())
        refuse(where, "expected an object");
    const auto it = object.find(name);
    if (it == object.end())
        refuse(where, std::string("\"") + name + "\" is missing");
    return *it;
}

int integer(const json& object, const std::string& where, const char* name, int lo, int hi)
{
    const json& v = member(object, where, name);
    const std::string at = where + "." + name;
    if (!v.is_number_integer())
        refuse(at, "expected a whole number");
    // An unsigned value above INT64_MAX would come out negative as int64_t, so it is pinned to
    // INT64_MAX and then fails the range check. Comparing in 64 bits also matters: 4294967297 cut
    // to int first would pass as 1.
    const int64_t value = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX) ? INT64_MAX : v.get<int64_t>();
    if (value < lo || value > hi)
        refuse(at, std::to_string(value) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int>(value);
}

std::string text(const json& object, const std::string& where, const char* name, size_t longest)
{
    const json& v = member(object, where, name);
    if (!v.is_string())
        refuse(where + "." + name, "expected a text");
    const std::string s = v.get<std::string>();
    if (s.size() > longest)
        refuse(where + "." + name, "longer than " + std::to_string(longest) + " characters");
    return s;
}

bool flag(const json& object, const std::string& where, const char* name)
{
    const json& v = member(object, where, name);
    if (!v.is_boolean())
        refuse(where + "." + name, "expected true or false");
    return v.get<bool>();
}

const json& array(const json& object, const std::string& where, const char* name, size_t most)
{
    const json& v = member(object, where, name);
    if (!v.is_array())
        refuse(where + "." + name, "expected a list");
    if (v.size() > most)
        refuse(where + "." + name, "more than " + std::to_string(most) + " entries");
    return v;
}

UnitId unitId(const json& v, const std::string& where)
{
    // A value that is no string takes the same way out as a string with wrong digits, so get is
    // not called on the wrong type.
    const auto id = v.is_string() ? idOfText(v.get<std::string>()) : std::nullopt;
    if (!id)
        refuse(where, "expected 16 upper-case hex digits");
    return *id;
}

// A module's address as its two hex digits, "01", as rxqctl writes addresses everywhere.
int address(const json& object, const std::string& where, const char* name)
{
    const std::string digits = text(object, where, name, 2);
    // idOfText accepts 16 digits only, so 14 zeros are added: "1F" becomes 1F00000000000000 and
    // byte 0 is 0x1F, which is 31. A single digit makes 15 characters and is refused.
    const auto byte = idOfText(digits + "00000000000000");
    if (digits.size() != 2 || !byte)
        refuse(where + "." + name, "expected two upper-case hex digits");
    return (*byte)[0];
}

UnitBackup unitOf(const json& j, const std::string& where)
{
    UnitBackup u;
    u.id = unitId(member(j, where, "id"), where + ".id");
    // Three states are kept apart: true, false, and null for a unit whose record is no ROM ID. An
    // ID marked false is taken as it stands, since its CRC is already known not to hold.
    const json& crc = member(j, where, "crcOk");
    if (crc.is_boolean())
        u.crcOk = crc.get<bool>();
    else if (!crc.is_null())
        refuse(where + ".crcOk", "expected true, false or null");
    // A sensor the file says is whole must be whole: a changed digit shows here.
    if (u.crcOk == true && onewireCrc8(std::span<const uint8_t>(u.id.data(), 7)) != u.id[7])
        refuse(where + ".id", idText(u.id) + " fails its CRC");
    const std::string kind = text(j, where, "kind", 2);
    const auto kindByte = idOfText(kind + "00000000000000");
    if (kind.size() != 2 || !kindByte)
        refuse(where + ".kind", "expected two upper-case hex digits");
    u.kind = (*kindByte)[0];
    // null leaves the number empty, which is not the same as 0, a value the range allows.
    const json& number = member(j, where, "number");
    if (!number.is_null())
        u.number = integer(j, where, "number", 0, kMaxNumberOnFile);
    return u;
}

ModuleBackup moduleOf(const json& j, const std::string& where)
{
    ModuleBackup m;
    m.address = address(j, where, "address");
    m.answered = flag(j, where, "answered");
    if (!m.answered) {
        m.problem = text(j, where, "problem", 400);
        return m;
    }
    m.baud = integer(j, where, "baud", 0, 38400);
    // 0 passes because baudOfCode gives 0 for a code outside 4..8 and moduleBackupOf stores it.
    // Otherwise the rate must be one of the five that codes 4 to 8 stand for; 14400 is within
    // 0..38400 but is refused here.
    if (m.baud != 0 && baudOfCode(4) != m.baud && baudOfCode(5) != m.baud && baudOfCode(6) != m.baud &&
        baudOfCode(7) != m.baud && baudOfCode(8) != m.baud)
        refuse(where + ".baud", std::to_string(m.baud) + " is no module rate (2400, 4800, 9600, 19200, 38400)");
    m.typeCode = integer(j, where, "typeCode", 0, 255);
    m.formatCode = integer(j, where, "formatCode", 0, 255);
    // fieldText may write one byte as four characters, such as \x1F, so the limit is four times
    // the bytes: 28 characters for 7. The firmware limit below is built the same way, 20 for 5.
    m.name = text(j, where, "name", 7 * 4);
    m.modelCode = integer(j, where, "modelCode", 0, 9999);
    m.firmware = text(j, where, "firmware", 5 * 4);
    m.workMode = text(j, where, "workMode", 8);
    if (m.workMode != "normal" && m.workMode != "search" && m.workMode != "storage")
        refuse(where + ".workMode", "expected normal, search or storage");
    m.channelMask = integer(j, where, "channelMask", 0, 255);
    m.sensorChannelMask = integer(j, where, "sensorChannelMask", 0, 255);
    m.ituChannelMask = integer(j, where, "ituChannelMask", 0, 255);
    const json& channels = array(j, where, "channels", kChannels);
    std::set<int> seen;
    for (size_t c = 0; c < channels.size(); ++c) {
        const std::string at = where + ".channels[" + std::to_string(c) + "]";
        ChannelBackup ch;
        ch.channel = integer(channels[c], at, "channel", 0, kChannels - 1);
        // Channel numbers must be unique within a module, because ModuleBackup::channel returns
        // the first match and a second entry would be out of its reach.
        if (!seen.insert(ch.channel).second)
            refuse(at + ".channel", "channel " + std::to_string(ch.channel) + " is there twice");
        // List order carries meaning: placeOf reports a sensor's index in this list, so units are
        // appended exactly as they stand in the file.
        const json& units = array(channels[c], at, "units", kMaxNumbersPerChannel);
        for (size_t i = 0; i < units.size(); ++i)
            ch.units.push_back(unitOf(units[i], at + ".units[" + std::to_string(i) + "]"));
        const json& io = array(channels[c], at, "ioUnits", kMaxNumbersPerChannel);
        for (size_t i = 0; i < io.size(); ++i)
            ch.ioUnits.push_back(unitId(io[i], at + ".ioUnits[" + std::to_string(i) + "]"));
        m.channels.push_back(std::move(ch));
    }
    return m;
}

BusBackup backupOf(const json& doc)
{
    const std::string top = "the document";
    if (!doc.is_object())
        refuse(top, "expected an object");
    // Checked before anything else, so that some other JSON file is called no bus backup instead
    // of being refused for a missing key.
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kBackupFormat)
        refuse(top, std::string("not a bus backup (\"format\" is not \"") + kBackupFormat + "\")");
    const json& schema = member(doc, top, "schema");
    if (!schema.is_number_integer() || schema.get<int64_t>() < 1)
        refuse("schema", "expected a whole number from 1");
    // Settled before the remaining keys are read, since a newer schema may have changed them and
    // would otherwise be refused for a misleading reason. It also bounds the value, so the cast to
    // int below loses nothing.
    if (schema.get<int64_t>() > kBackupSchema)
        throw Refused{"written with backup schema " + std::to_string(schema.get<int64_t>()) + ", newer than this " +
                      "program reads (schema " + std::to_string(kBackupSchema) + "); nothing was done"};
    BusBackup b;
    b.schema = static_cast<int>(schema.get<int64_t>());
    b.time = text(doc, top, "time", 64);
    const json& bus = member(doc, top, "bus");
    b.bus.link = text(bus, "bus", "link", 400);
    b.bus.baud = integer(bus, "bus", "baud", 0, 38400);
    b.bus.converter = text(bus, "bus", "converter", 16);
    const json& modules = array(doc, top, "modules", 256);
    std::set<int> addresses;
    // Shared by all modules, so a sensor listed under two different modules is caught as well as
    // one listed twice in the same module.
    std::set<UnitId> ids;
    for (size_t i = 0; i < modules.size(); ++i) {
        const std::string at = "modules[" + std::to_string(i) + "]";
        ModuleBackup m = moduleOf(modules[i], at);
        if (!addresses.insert(m.address).second)
            refuse(at + ".address", "module " + hexByteText(m.address) + "H is there twice");
        // Only units with a valid ROM ID have to be unique. Others, such as ITU units, are not
        // identified by these bytes and may repeat.
        for (const ChannelBackup& ch : m.channels)
            for (const UnitBackup& u : ch.units)
                if (u.romId() && !ids.insert(u.id).second)
                    refuse(at, "sensor " + idText(u.id) + " is there twice");
        b.modules.push_back(std::move(m));
    }
    return b;
}

}  // namespace

std::variant<BusBackup, ParseError> parseBackup(const std::string& text)
{
    json doc;
    // parse_error derives from json::exception, so its handler has to come first or the byte
    // position would be lost.
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        return ParseError{"not JSON (byte " + std::to_string(e.byte) + ")"};
    } catch (const json::exception&) {
        // A number beyond what a double holds is no parse error to the parser, but still no JSON here.
        return ParseError{"not JSON (a number beyond range)"};
    }
    // Refused does not derive from std::exception, so a handler for that type further out would
    // miss it; it has to be caught here.
    try {
        return backupOf(doc);
    } catch (const Refused& r) {
        return ParseError{r.line};
    }
}

}  // namespace rxq::backup
