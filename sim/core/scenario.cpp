#include "core/scenario.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace sim {

namespace {

using nlohmann::json;

// Thrown inside the reader with the JSON path of the offending value; the caller adds the file.
struct PathError {
    std::string path;
    std::string what;
};

// Being noreturn, it can end a function such as baudRate that has no value left to return.
[[noreturn]] void fail(const std::string& path, const std::string& what) { throw PathError{path, what}; }

// Takes a JSON integer or a string, so a scenario can write hex, which JSON itself lacks. Both
// forms pass the same check, with lo and hi included.
int64_t integer(const json& j, const std::string& path, int64_t lo, int64_t hi)
{
    int64_t value = 0;
    if (j.is_number_integer()) {
        value = j.get<int64_t>();
    } else if (j.is_string()) {
        const std::string text = j.get<std::string>();
        size_t used = 0;
        try {
            // Base 0 goes by the prefix: "0x1F" is 31 and "010" is octal, 8. Text without digits
            // and values too large for the type both throw and are reported as not a number.
            value = std::stoll(text, &used, 0);
        } catch (const std::exception&) {
            fail(path, "not a number: \"" + text + "\"");
        }
        // stoll stops at the first character that doesn't fit: "12ab" gives 12 with used at 2, and
        // the length comparison refuses it.
        if (used != text.size())
            fail(path, "not a number: \"" + text + "\"");
    } else {
        fail(path, "expected an integer");
    }
    if (value < lo || value > hi)
        fail(path, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return value;
}

double number(const json& j, const std::string& path)
{
    if (!j.is_number())
        fail(path, "expected a number");
    return j.get<double>();
}

bool boolean(const json& j, const std::string& path)
{
    if (!j.is_boolean())
        fail(path, "expected true or false");
    return j.get<bool>();
}

std::string text(const json& j, const std::string& path)
{
    if (!j.is_string())
        fail(path, "expected a string");
    return j.get<std::string>();
}

// Also the check that the value is an object at all, so callers run it before they use contains or
// look up a key.
void checkKeys(const json& j, const std::string& path, std::initializer_list<const char*> known)
{
    if (!j.is_object())
        fail(path, "expected an object");
    for (const auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || key == k;
        if (!ok)
            fail(path + "." + key, "unknown key");
    }
}

// A bare number is a constant; otherwise the object must name exactly one shape. Keys left out of
// a shape take the defaults given with them here.
ValueSource valueSource(const json& j, const std::string& path)
{
    if (j.is_number())
        return ValueSource::constant(j.get<double>());
    checkKeys(j, path, {"ramp", "sine", "step"});
    // checkKeys has let through known names only, so a size of one means exactly one shape. An
    // empty object and two shapes at once are both refused.
    if (j.size() != 1)
        fail(path, "expected a number or one of ramp, sine, step");
    if (j.contains("ramp")) {
        const json& r = j["ramp"];
        const std::string p = path + ".ramp";
        checkKeys(r, p, {"from", "to", "start", "duration"});
        return ValueSource::ramp(number(r.value("from", json(0)), p + ".from"), number(r.value("to", json(0)), p + ".to"),
                                 number(r.value("start", json(0)), p + ".start"),
                                 number(r.value("duration", json(60)), p + ".duration"));
    }
    if (j.contains("sine")) {
        const json& s = j["sine"];
        const std::string p = path + ".sine";
        checkKeys(s, p, {"mean", "amplitude", "period"});
        const double period = number(s.value("period", json(60)), p + ".period");
        // Refuses zero as well as negative periods, so ValueSource::sine is handed only positive
        // ones from here.
        if (period <= 0)
            fail(p + ".period", "must be positive");
        return ValueSource::sine(number(s.value("mean", json(0)), p + ".mean"),
                                 number(s.value("amplitude", json(1)), p + ".amplitude"), period);
    }
    // "step" must be the key present, as the other two are ruled out by now. That matters because
    // looking up a missing key in a const json is undefined.
    const json& s = j["step"];
    const std::string p = path + ".step";
    checkKeys(s, p, {"before", "after", "at"});
    return ValueSource::step(number(s.value("before", json(0)), p + ".before"), number(s.value("after", json(0)), p + ".after"),
                             number(s.value("at", json(0)), p + ".at"));
}

// Fills the part that Faults and AimedFault have in common. A probability left out is set to 0,
// while the delay keeps its earlier value unless given.
void replyFaults(const json& j, const std::string& path, ReplyFaults& f)
{
    auto probability = [&](const char* key) {
        if (!j.contains(key))
            return 0.0;
        const double p = number(j[key], path + "." + key);
        if (p < 0 || p > 1)
            fail(path + "." + key, "a probability is 0..1");
        return p;
    };
    f.dropProbability = probability("drop");
    f.corruptProbability = probability("corrupt");
    f.garbageProbability = probability("garbage");
    if (j.contains("delayMs"))
        f.extraDelayMs = static_cast<int>(integer(j["delayMs"], path + ".delayMs", 0, 60000));
}

// One entry of "faults": with "only", faults aimed at one command; without, the module's (or the
// bus's) faults on every reply.
void faultEntry(const json& j, const std::string& path, Faults& f, bool& generalSeen)
{
    checkKeys(j, path, {"drop", "corrupt", "garbage", "delayMs", "silentAfter", "refuseNumbers", "only"});
    if (j.contains("only")) {
        // These two settings belong to Faults and have no place in an AimedFault, so giving them
        // with "only" is an error instead of being ignored.
        for (const char* key : {"silentAfter", "refuseNumbers"})
            if (j.contains(key))
                fail(path + "." + key, "not with only");
        AimedFault a;
        a.only = text(j["only"], path + ".only");
        if (!validAimedFrame(a.only))
            fail(path + ".only", "expected the start of a frame, e.g. \"#AA0\"");
        replyFaults(j, path, a);
        f.aimed.push_back(std::move(a));
        return;
    }
    // The flag lives in faults() and is shared by all entries of one list, so a second general
    // entry is refused instead of overwriting the first.
    if (generalSeen)
        fail(path, "only one entry without only");
    generalSeen = true;
    replyFaults(j, path, f);
    if (j.contains("silentAfter"))
        f.silentAfterFrames = static_cast<int>(integer(j["silentAfter"], path + ".silentAfter", 0, 1000000000));
    if (j.contains("refuseNumbers"))
        f.refuseNumberEntries = static_cast<int>(integer(j["refuseNumbers"], path + ".refuseNumbers", 0, 1000000));
}

// An object, or a list of objects of which at most one is without "only".
Faults faults(const json& j, const std::string& path)
{
    Faults f;
    bool generalSeen = false;
    if (!j.is_array()) {
        faultEntry(j, path, f, generalSeen);
        return f;
    }
    // The limit counts the whole list, so with a general entry there is room for 63 aimed ones.
    if (j.size() > kMaxAimedFaults)
        fail(path, "at most " + std::to_string(kMaxAimedFaults) + " entries");
    for (size_t i = 0; i < j.size(); ++i)
        faultEntry(j[i], path + "[" + std::to_string(i) + "]", f, generalSeen);
    return f;
}

// The range check makes the cast lossless: 256 is an error, not 0. The fallback is returned as it
// is.
uint8_t byteAt(const json& j, const char* key, const std::string& path, uint8_t fallback)
{
    return j.contains(key) ? static_cast<uint8_t>(integer(j[key], path + "." + key, 0, 255)) : fallback;
}

// Builds one unit of channel ch at place index. The module's address and model must be set
// already, since the default serial and the choice of kind depend on them. An IO unit is settled
// first, then an "itu" key, then the model 5786 rule; what is left is a plain sensor.
Unit unit(const json& j, const std::string& path, const Module& m, int ch, int index, bool io)
{
    checkKeys(j, path, {"family", "itu", "serial", "temperature", "humidity", "voltage", "supply", "failed", "present",
                        "number", "inputs", "outputs", "input", "version", "setting", "aux", "count"});
    Unit u;
    // The default is the place in the list, at most 63 since lists stop at 64 units, so only a
    // number written in the scenario can fail the check below.
    u.number = byteAt(j, "number", path, static_cast<uint8_t>(index));
    if (u.number > 64)
        fail(path + ".number", "out of range 0..64");
    // The default serial is put together from address, channel, place and list, so it is the same
    // on each run and differs between units of one module. Address 0x12, channel 1, first sensor
    // gives 0xA51201000111. Place plus one is at most 64 and stays within its own byte.
    const uint64_t serial = j.contains("serial")
                                ? static_cast<uint64_t>(integer(j["serial"], path + ".serial", 1, 0xFFFFFFFFFFFFLL))
                                : 0xA50000000000ULL | uint64_t{m.address} << 32 | uint64_t(ch) << 24 |
                                      uint64_t(index + 1) << 8 | (io ? 0x77 : 0x11);
    if (io) {
        u.kind = UnitKind::Io;
        u.id = makeRomId(byteAt(j, "family", path, 0x3A), serial);
        u.inputs = byteAt(j, "inputs", path, 1);
        u.outputs = byteAt(j, "outputs", path, 1);
    } else if (j.contains("itu")) {
        u.kind = UnitKind::Itu;
        const auto kind = static_cast<uint8_t>(integer(j["itu"], path + ".itu", 0, 255));
        // The ID is made from kind, version and setting; a serial in the scenario is range-checked
        // but plays no part here.
        u.id = ituId(kind, byteAt(j, "version", path, 0x51), byteAt(j, "setting", path, 0));
        u.inputs = byteAt(j, "inputs", path, 0xFF);
        u.outputs = byteAt(j, "outputs", path, 0xFF);
    } else if (m.model == 5786 && (ch == 1 || ch == 2)) {
        // On this model channels 1 and 2 hold this kind unless "itu" is given, so "family" has no
        // effect on them.
        u.kind = UnitKind::Th4772;
        u.id = ituId(1, byteAt(j, "version", path, 0x51), byteAt(j, "setting", path, 0));
    } else {
        u.kind = UnitKind::Sensor;
        const uint8_t family = byteAt(j, "family", path, 0x28);
        u.id = makeRomId(family, serial);
        u.inputs = byteAt(j, "inputs", path, 0xFF);
    }
    u.input = byteAt(j, "input", path, 0);
    u.aux = byteAt(j, "aux", path, 0);
    // Keeps the low four bits only, so 17 is stored as 1.
    u.auxCount = byteAt(j, "count", path, 0) & 0x0F;
    if (j.contains("temperature"))
        u.temperature = valueSource(j["temperature"], path + ".temperature");
    if (j.contains("humidity"))
        u.humidity = valueSource(j["humidity"], path + ".humidity");
    if (j.contains("voltage"))
        u.voltage = number(j["voltage"], path + ".voltage");
    if (j.contains("supply")) {
        u.supply = number(j["supply"], path + ".supply");
        // Checked only when given; otherwise the supply stays at the Unit default.
        if (u.supply < kMinSupplyVolts || u.supply > kMaxSupplyVolts)
            fail(path + ".supply", "a DS2438 supply is 3.36..5.90 V");
    }
    if (j.contains("failed"))
        u.failed = boolean(j["failed"], path + ".failed");
    if (j.contains("present"))
        u.present = boolean(j["present"], path + ".present");
    // A unit absent from the start is left out of the list, so the counts, IDs and values a module
    // reports skip it, and the units after it move up one position.
    u.listed = u.present;
    return u;
}

// Used only when the scenario gives no "type". The code matters beyond the '$' '2' reply:
// configure refuses a frame whose type differs from it.
uint8_t defaultType(int model)
{
    switch (model) {
    case 6183:
    case 6245:
    case 6246:
        return 0x86;
    case 6184:
        return 0x84;
    case 6243:
    case 6281:
        return 0x88;
    case 5784:
    case 5785:
    case 5786:
        return 0x83;
    default:
        return 0x80;
    }
}

// These are the same five rates as kRates in module_replies.cpp, so each rate let through here has
// a code there. Keep the two lists in step.
int baudRate(const json& j, const std::string& path)
{
    const auto baud = static_cast<int>(integer(j, path, 0, 1000000));
    for (int rate : {2400, 4800, 9600, 19200, 38400})
        if (baud == rate)
            return baud;
    fail(path, "baud must be 2400, 4800, 9600, 19200 or 38400");
}

Module module(const json& j, const std::string& path, int defaultBaud)
{
    checkKeys(j, path, {"address", "model", "type", "format", "baud", "name", "firmware", "workMode", "errorChannels",
                        "warningChannels", "channelMask", "channels", "alarm", "dioInputs", "dioOutputs", "ioReplyLength", "faults"});
    Module m;
    if (!j.contains("address"))
        fail(path, "a module needs an address");
    m.address = static_cast<uint8_t>(integer(j["address"], path + ".address", 0, 255));
    m.model = j.contains("model") ? static_cast<int>(integer(j["model"], path + ".model", 0, 9999)) : 5583;
    m.typeCode = byteAt(j, "type", path, defaultType(m.model));
    m.formatCode = byteAt(j, "format", path, 0);
    m.baud = j.contains("baud") ? baudRate(j["baud"], path + ".baud") : defaultBaud;
    char name[16];
    std::snprintf(name, sizeof name, "RXQ%04d", m.model);
    m.name = j.contains("name") ? text(j["name"], path + ".name") : std::string(name);
    if (m.name.size() != 7)
        fail(path + ".name", "a module name has 7 characters");
    m.firmware = j.contains("firmware") ? text(j["firmware"], path + ".firmware") : "V1.00";
    if (m.firmware.size() != 5)
        fail(path + ".firmware", "a firmware version has 5 characters");
    const std::string mode = j.contains("workMode") ? text(j["workMode"], path + ".workMode") : "none";
    if (mode == "none")
        m.workMode = WorkMode::None;
    else if (mode == "search")
        m.workMode = WorkMode::Search;
    else if (mode == "storage")
        m.workMode = WorkMode::Storage;
    else
        fail(path + ".workMode", "expected none, search or storage");
    m.errorChannels = byteAt(j, "errorChannels", path, 0);
    m.forcedWarnings = byteAt(j, "warningChannels", path, 0);
    m.dioInputs = byteAt(j, "dioInputs", path, 0xFF);
    m.dioOutputs = byteAt(j, "dioOutputs", path, 0xFF);
    if (j.contains("ioReplyLength"))
        m.ioReplyLength = static_cast<int>(integer(j["ioReplyLength"], path + ".ioReplyLength", 5, 6));
    if (j.contains("faults"))
        m.faults = faults(j["faults"], path + ".faults");
    size_t channelCount = 0;
    if (j.contains("channels")) {
        const json& chs = j["channels"];
        if (!chs.is_array() || chs.size() > 8)
            fail(path + ".channels", "expected an array of at most 8 channels");
        channelCount = chs.size();
        for (size_t ch = 0; ch < chs.size(); ++ch) {
            const std::string cp = path + ".channels[" + std::to_string(ch) + "]";
            checkKeys(chs[ch], cp, {"itu", "units", "ioUnits"});
            Channel& channel = m.channels[ch];
            channel.itu = chs[ch].contains("itu") && boolean(chs[ch]["itu"], cp + ".itu");
            for (const char* listKey : {"units", "ioUnits"}) {
                if (!chs[ch].contains(listKey))
                    continue;
                const json& list = chs[ch][listKey];
                const bool io = std::string(listKey) == "ioUnits";
                if (!list.is_array() || list.size() > 64)
                    fail(cp + "." + listKey, "expected an array of at most 64 units");
                for (size_t i = 0; i < list.size(); ++i) {
                    const std::string up = cp + "." + listKey + "[" + std::to_string(i) + "]";
                    (io ? channel.ioUnits : channel.units).push_back(unit(list[i], up, m, static_cast<int>(ch), static_cast<int>(i), io));
                }
            }
        }
    }
    m.channelMask = byteAt(j, "channelMask", path, static_cast<uint8_t>((1u << channelCount) - 1));
    if (j.contains("alarm")) {
        const json& a = j["alarm"];
        const std::string ap = path + ".alarm";
        checkKeys(a, ap, {"highTemp", "lowTemp", "tempHysteresis", "highHum", "lowHum", "humHysteresis", "tempEnable", "humEnable"});
        if (a.contains("highTemp"))
            m.alarm.highTemp = static_cast<int>(integer(a["highTemp"], ap + ".highTemp", -55, 200));
        if (a.contains("lowTemp"))
            m.alarm.lowTemp = static_cast<int>(integer(a["lowTemp"], ap + ".lowTemp", -55, 200));
        m.alarm.tempHysteresis = byteAt(a, "tempHysteresis", ap, m.alarm.tempHysteresis);
        m.alarm.highHum = byteAt(a, "highHum", ap, m.alarm.highHum);
        m.alarm.lowHum = byteAt(a, "lowHum", ap, m.alarm.lowHum);
        m.alarm.humHysteresis = byteAt(a, "humHysteresis", ap, m.alarm.humHysteresis);
        auto bytes = [&](const char* key, auto& out) {
            if (!a.contains(key))
                return;
            if (!a[key].is_array() || a[key].size() != out.size())
                fail(ap + "." + key, "expected " + std::to_string(out.size()) + " bytes");
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<uint8_t>(integer(a[key][i], ap + "." + key + "[" + std::to_string(i) + "]", 0, 255));
        };
        bytes("tempEnable", m.alarm.tempEnable);
        bytes("humEnable", m.alarm.humEnable);
    }
    return m;
}

// Reads four numbers from a stream with a dot before each but the first.
std::array<uint8_t, 4> ipv4(const std::string& textValue, const std::string& path)
{
    std::array<uint8_t, 4> out{};
    std::istringstream in(textValue);
    for (int i = 0; i < 4; ++i) {
        int part = -1;
        // Starts as a dot so that the first part, which has none in front, passes the same check
        // as the others.
        char dot = '.';
        if (i > 0)
            in >> dot;
        in >> part;
        if (!in || dot != '.' || part < 0 || part > 255)
            fail(path, "not an IPv4 address: \"" + textValue + "\"");
        out[i] = static_cast<uint8_t>(part);
    }
    // Catches what is left after the fourth number, such as a fifth part or stray text.
    if (in.peek() != std::char_traits<char>::eof())
        fail(path, "not an IPv4 address: \"" + textValue + "\"");
    return out;
}

std::array<uint8_t, 6> mac(const std::string& textValue, const std::string& path)
{
    std::array<uint8_t, 6> out{};
    unsigned v[6];
    char tail = 0;
    // The final %c is there to catch trailing text: six conversions mean the string ended after
    // the last pair, seven that something followed, and fewer that a pair or colon was missing.
    if (std::sscanf(textValue.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        fail(path, "not a MAC address (xx:xx:xx:xx:xx:xx): \"" + textValue + "\"");
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<uint8_t>(v[i]);
    return out;
}

// Reads the whole document. Top-level keys may all be left out, and an empty object gives a
// scenario without modules.
Scenario scenario(const json& j)
{
    checkKeys(j, "$", {"description", "seed", "baud", "converter", "gateway", "faults", "modules"});
    Scenario s;
    if (j.contains("seed"))
        s.seed = static_cast<uint64_t>(integer(j["seed"], "$.seed", 0, INT64_MAX));
    // Read before the rest, as it is the default for the gateway and for each module that names no
    // baud of its own.
    const int baud = j.contains("baud") ? baudRate(j["baud"], "$.baud") : 9600;
    if (j.contains("converter")) {
        const json& c = j["converter"];
        checkKeys(c, "$.converter", {"kind", "echo"});
        if (c.contains("kind")) {
            const std::string kind = text(c["kind"], "$.converter.kind");
            if (kind == "rs232")
                s.converter.kind = ConverterKind::Rs232To485;
            else if (kind == "usb")
                s.converter.kind = ConverterKind::UsbTo485;
            else if (kind == "com")
                s.converter.kind = ConverterKind::ComTo485;
            else if (kind == "plm")
                s.converter.kind = ConverterKind::Rs232ToPlm;
            else
                fail("$.converter.kind", "expected rs232, usb, com or plm");
        }
        if (c.contains("echo"))
            s.converter.echo = boolean(c["echo"], "$.converter.echo");
    }
    std::array<uint8_t, 6> gwMac{0x00, 0x20, 0x4A, 0x10, 0x20, 0x30};
    std::array<uint8_t, 4> gwAddress{127, 0, 0, 1};
    uint16_t gwPort = 10001;
    int gwBaud = baud;
    if (j.contains("gateway")) {
        const json& g = j["gateway"];
        checkKeys(g, "$.gateway", {"mac", "address", "tcpPort", "baud", "replySegments"});
        if (g.contains("mac"))
            gwMac = mac(text(g["mac"], "$.gateway.mac"), "$.gateway.mac");
        // Noted separately because gwAddress and gwPort hold defaults, so afterwards their values
        // can't tell whether the scenario set them.
        s.gatewaySettings.addressGiven = g.contains("address");
        s.gatewaySettings.portGiven = g.contains("tcpPort");
        if (g.contains("address"))
            gwAddress = ipv4(text(g["address"], "$.gateway.address"), "$.gateway.address");
        if (g.contains("tcpPort"))
            gwPort = static_cast<uint16_t>(integer(g["tcpPort"], "$.gateway.tcpPort", 1, 65535));
        if (g.contains("baud"))
            gwBaud = baudRate(g["baud"], "$.gateway.baud");
        if (g.contains("replySegments"))
            s.gatewaySettings.replySegments = static_cast<int>(integer(g["replySegments"], "$.gateway.replySegments", 1, 64));
    }
    // Built even without a "gateway" section, then from the defaults above, and only once the
    // given keys have replaced them.
    s.gateway = makeGatewayConfig(gwMac, gwAddress, gwPort, gwBaud);
    if (j.contains("faults"))
        s.faults = faults(j["faults"], "$.faults");
    if (j.contains("modules")) {
        if (!j["modules"].is_array())
            fail("$.modules", "expected an array");
        for (size_t i = 0; i < j["modules"].size(); ++i)
            s.modules.push_back(module(j["modules"][i], "$.modules[" + std::to_string(i) + "]", baud));
    }
    return s;
}

// The offset counts from 1, and the loop stops just short of that byte. For a brace, a newline, a
// blank and an x, offset 4 gives 2:2, the place of the x. Offset 0 gives 1:1. Columns count bytes,
// so a character of several UTF-8 bytes moves the column by more than one.
std::string lineAndColumn(const std::string& textValue, size_t byteOffset)
{
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i + 1 < byteOffset && i < textValue.size(); ++i) {
        if (textValue[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace

// The source name is used only in messages. Syntax errors carry line and column, bad values their
// JSON path.
Scenario parseScenario(const std::string& jsonText, const std::string& sourceName)
{
    json j;
    // The handler for parse_error must stand before the one for json::exception, its base class,
    // or it would never run and the line and column would be lost.
    try {
        j = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Keeps only the text after the last colon and blank; the position is put in front again
        // by lineAndColumn.
        const auto colon = what.rfind(": ");
        if (colon != std::string::npos)
            what = what.substr(colon + 2);
        throw ScenarioError(sourceName + ":" + lineAndColumn(jsonText, e.byte) + ": " + what);
    } catch (const json::exception& e) {
        // A number too large for a double is refused while parsing, not as a syntax error.
        std::string what = e.what();
        // Cuts off the library's bracketed exception tag at the start of the message.
        const auto bracket = what.find("] ");
        if (bracket != std::string::npos)
            what = what.substr(bracket + 2);
        throw ScenarioError(sourceName + ": " + what);
    }
    // PathError is private to this file, so it has to be caught here; callers see ScenarioError.
    try {
        return scenario(j);
    } catch (const PathError& e) {
        throw ScenarioError(sourceName + ": " + e.path + ": " + e.what);
    }
}

Scenario loadScenarioFile(const std::string& path)
{
    // Binary mode keeps line ends as they are, so the byte offsets behind line and column match
    // the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScenarioError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return parseScenario(text.str(), path);
}

// serial_ and gateway_ are handed bus_ and config_, so the class must declare those two first:
// members are initialised in declaration order, whatever the order here. The bus has no scenario
// modules yet while the other members are built.
Simulation::Simulation(Scenario scenario, int64_t epochMs)
    : bus_(scenario.seed), config_(scenario.gateway), serial_(bus_, scenario.converter),
      gateway_(bus_, config_, scenario.gatewaySettings)
{
    // The scenario was taken by value, so its modules can be moved out instead of copied.
    bus_.modules = std::move(scenario.modules);
    bus_.faults = scenario.faults;
    bus_.epochMs = epochMs;
}

}  // namespace sim
