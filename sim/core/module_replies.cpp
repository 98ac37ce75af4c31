// The reply layouts: what a module puts on the bus for each frame it knows.
#include <algorithm>
#include <array>
#include <cstdio>

#include "core/module.h"

namespace sim {

namespace {

using Bytes = std::vector<uint8_t>;

// The order matters: a baud code is the index plus 4, so 2400 is 4, 9600 is 6 and 38400 is 8.
// baudCode and configure both reckon with it.
constexpr std::array<int, 5> kRates{2400, 4800, 9600, 19200, 38400};

void put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// A byte as two upper-case hex digits.
void putHex(Bytes& out, uint8_t value)
{
    out.push_back(static_cast<uint8_t>(kHexDigits[value >> 4]));
    out.push_back(static_cast<uint8_t>(kHexDigits[value & 0x0F]));
}

Bytes head(char lead, const Module& m)
{
    Bytes out;
    out.reserve(32);  // room for most replies, so that they grow without moving
    out.push_back(static_cast<uint8_t>(lead));
    putHex(out, m.address);
    return out;
}

Bytes finish(Bytes out)
{
    out.push_back('\r');
    return out;
}

// The 6183's input and output byte replies: lead, address, the byte, CR; or in six bytes, with
// the ':' of the channel reads before the CR.
Bytes finishByteReply(const Module& m, Bytes out)
{
    if (m.ioReplyLength == 6)
        out.push_back(':');
    return finish(std::move(out));
}

// Four bytes in all: at address 0x1F this is "!1F" and the CR, and a refusal is "?1F" and the CR.
Bytes accepted(const Module& m) { return finish(head('!', m)); }
Bytes refused(const Module& m) { return finish(head('?', m)); }

int baudCode(int baud)
{
    const auto it = std::find(kRates.begin(), kRates.end(), baud);
    return it == kRates.end() ? 0 : 4 + static_cast<int>(it - kRates.begin());
}

uint8_t clampByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

std::optional<int> decimalPair(uint8_t hi, uint8_t lo)
{
    if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
        return std::nullopt;
    return (hi - '0') * 10 + (lo - '0');
}

// Channel digit: 0..7, or 8 for all channels when `allowAll`.
std::optional<int> channelOf(uint8_t c, bool allowAll)
{
    if (c >= '0' && c <= '7')
        return c - '0';
    if (allowAll && c == '8')
        return 8;
    return std::nullopt;
}

// The pointers hold only while `units` is not resized. Positions count listed units alone, so an
// unlisted one in the middle does not use up an index.
std::vector<Unit*> listed(std::vector<Unit>& units)
{
    std::vector<Unit*> out;
    for (Unit& u : units)
        if (u.listed)
            out.push_back(&u);
    return out;
}

// Each listed unit of channel `ch` (8: of every channel), in list order.
template <typename Visit>
void forEachListed(const Module& m, int ch, Visit visit)
{
    // Any other `ch` must be 0..7, as channelOf gives it, since it indexes the channels unchecked.
    const int first = ch == 8 ? 0 : ch;
    const int last = ch == 8 ? 7 : ch;
    for (int c = first; c <= last; ++c)
        for (const Unit& u : m.channels[c].units)
            if (u.listed)
                visit(u);
}

const Unit* firstListed(const Module& m, int ch)
{
    for (const Unit& u : m.channels[ch].units)
        if (u.listed)
            return &u;
    return nullptr;
}

// Takes the digit as a character, not as a number, so a request for '8' is answered with '8'. The
// head is five bytes long.
Bytes dataHead(const Module& m, uint8_t channelDigit)
{
    Bytes out = head('>', m);
    out.push_back(channelDigit);
    out.push_back(':');
    return out;
}

Bytes countsReply(const Module& m)
{
    Bytes out = head('!', m);
    std::array<uint8_t, 8> counts{};
    for (int ch = 0; ch < 8; ++ch)
        counts[ch] = clampByte(m.listedCount(ch));
    if (m.model == 6183) {
        putHex(out, m.dioInputs);
        putHex(out, m.dioOutputs);
        for (int j = 2; j < 8; ++j)
            put(out, "00");
        return finish(std::move(out));
    }
    putHex(out, m.channelMask);
    const AlarmParams& a = m.alarm;
    // These counts go out as raw bytes, not as hex pairs, so a count of 13 looks like a CR inside
    // the reply and the first CR need not be the end.
    if (m.model == 6184) {
        out.insert(out.end(), counts.begin(), counts.end());
        for (int ch = 0; ch < 8; ++ch)
            out.push_back(clampByte(m.listedIoCount(ch)));
    } else if (m.model == 5786) {
        out.insert(out.end(), counts.begin(), counts.begin() + 3);
        // The offset of 55 lets temperatures from -55 up fit an unsigned byte: the default limits
        // 40 and -10 are sent as 95 and 45. Anything that still does not fit is clamped.
        out.push_back(clampByte(a.highTemp + 55));
        out.push_back(clampByte(a.lowTemp + 55));
        out.push_back(a.highHum);
        out.push_back(a.lowHum);
        out.push_back(a.tempHysteresis);
        out.push_back(a.humHysteresis);
        out.insert(out.end(), a.tempEnable.begin(), a.tempEnable.end());
        out.insert(out.end(), a.humEnable.begin(), a.humEnable.end());
    } else if (m.model == 5784 || m.model == 5785) {
        // The same offset of 55 as for the 5786, but sent as hex pairs, with the count of channel
        // 0 only and without the humidity limits.
        const std::array<uint8_t, 8> pairs{counts[0], clampByte(a.highTemp + 55), clampByte(a.lowTemp + 55),
                                           a.tempEnable[0], a.tempEnable[1], a.tempEnable[2], a.tempEnable[3],
                                           a.tempHysteresis};
        for (uint8_t p : pairs)
            putHex(out, p);
    } else {
        for (uint8_t c : counts)
            putHex(out, c);
    }
    return finish(std::move(out));
}

std::optional<Bytes> dollar(Module& m, uint8_t cmd, int64_t busMs)
{
    switch (cmd) {
    case '2': {
        Bytes out = head('!', m);
        putHex(out, m.typeCode);
        putHex(out, static_cast<uint8_t>(baudCode(m.baud)));
        putHex(out, m.formatCode);
        return finish(std::move(out));
    }
    case 'M': {
        Bytes out = head('!', m);
        std::string name = m.name;
        // Pads a short name and cuts a long one, so the reply is 11 bytes whatever the name's
        // length.
        name.resize(7, ' ');
        put(out, name);
        return finish(std::move(out));
    }
    case 'F': {
        Bytes out = head('!', m);
        std::string fw = m.firmware;
        fw.resize(5, ' ');
        put(out, fw);
        return finish(std::move(out));
    }
    case 'E': {
        Bytes out = head('!', m);
        putHex(out, m.faultCode());
        putHex(out, m.errorChannels);
        putHex(out, m.warningChannels());
        return finish(std::move(out));
    }
    case '6':
        return countsReply(m);
    case 'T': {
        if (!m.isMixed())
            return refused(m);
        uint8_t ituMask = 0;
        for (int ch = 0; ch < 8; ++ch)
            if (m.channels[ch].itu)
                ituMask |= static_cast<uint8_t>(1u << ch);
        // A channel missing from channelMask shows up in neither byte. With channelMask 0x0F and
        // ITU units on channels 0 and 5, the two bytes are 0x01 and 0x0E.
        ituMask &= m.channelMask;
        Bytes out = head('!', m);
        putHex(out, ituMask);
        putHex(out, static_cast<uint8_t>(m.channelMask & ~ituMask));
        return finish(std::move(out));
    }
    case 'R': {
        if (m.workMode == WorkMode::None)
            return refused(m);
        Bytes out = head('!', m);
        out.push_back(m.workMode == WorkMode::Storage ? '1' : '0');
        return finish(std::move(out));
    }
    case 'W':
    case 'N':
        if (m.workMode == WorkMode::None)
            return refused(m);
        m.workMode = cmd == 'W' ? WorkMode::Storage : WorkMode::Search;
        // The pause is reckoned from the units listed now; the restart that renews the lists comes
        // when the pause is over. That restart also applies numbers and settings downloaded
        // earlier, as it does not ask what caused it.
        m.silentUntilMs = busMs + storePauseMs(m);
        m.restartPending = true;
        return accepted(m);
    default:
        return std::nullopt;
    }
}

std::optional<Bytes> configure(Module& m, std::span<const uint8_t> f)
{
    // After the lead and the present address come four hex pairs: new address, type, baud code and
    // format. "%011F800600" moves a module of type 0x80 from address 01 to 1F at 9600.
    const auto address = parseHexPair(f[3], f[4]);
    const auto type = parseHexPair(f[5], f[6]);
    const auto code = parseHexPair(f[7], f[8]);
    const auto format = parseHexPair(f[9], f[10]);
    // The type must be the module's own; it cannot be changed this way. The limits 4 and 8 keep
    // the index into kRates within its five entries.
    if (!address || !type || !code || !format || *type != m.typeCode || *code < 4 || *code > 8)
        return refused(m);
    // Built before the address changes, so the host gets its answer from the address it asked.
    Bytes reply = accepted(m);
    m.address = *address;
    m.baud = kRates[*code - 4];
    m.formatCode = *format;
    return reply;
}

std::optional<Bytes> listIds(Module& m, int ch, uint8_t digit)
{
    Bytes out = dataHead(m, digit);
    // The IDs follow each other without a separator, and for digit '8' nothing marks where one
    // channel ends and the next begins.
    forEachListed(m, ch, [&](const Unit& u) { out.insert(out.end(), u.id.begin(), u.id.end()); });
    return finish(std::move(out));
}

Bytes humidityText(const Module& m, int64_t busMs)
{
    Bytes out = dataHead(m, '2');
    for (int ch = 0; ch < 2; ++ch) {
        double rh = 0.0;
        const Unit* u = firstListed(m, ch);
        // A sensor that is missing, unplugged or failed leaves 0.0, so both fields are sent in any
        // case.
        if (u && u->present && !u->failed)
            rh = std::clamp(u->humidity.at(busMs), 0.0, 100.0);
        char text[8];
        // The width and the clamp make five characters of each value, which the view below relies
        // on: 7.5 becomes "007.5" and 100 becomes "100.0".
        std::snprintf(text, sizeof text, "%05.1f", rh);
        put(out, std::string_view(text, 5));
        out.push_back(',');
    }
    out.push_back(' ');
    return finish(std::move(out));  // 19 bytes: header 5, two fields of 5 with their commas, a blank, CR
}

std::optional<Bytes> values(Module& m, uint8_t digit, int64_t busMs)
{
    if (m.model == 6183) {
        if (digit == '0') {
            Bytes out = head('>', m);
            out.push_back(m.dioInputs);
            return finishByteReply(m, std::move(out));
        }
        if (digit == '2')
            return humidityText(m, busMs);
        if (digit == '3') {
            // The temperatures of both humidity channels, reported as two DS18B20 readings.
            Bytes out = dataHead(m, digit);
            for (int ch = 0; ch < 2; ++ch) {
                const Unit* u = firstListed(m, ch);
                // A copy, so that the family code and kind set below do not change the module's
                // own unit.
                Unit probe = u ? *u : Unit{};
                // With no unit listed, a blank one marked absent is read instead, so the reply
                // still holds two records.
                if (!u)
                    probe.present = false;
                probe.id[0] = 0x28;
                probe.kind = UnitKind::Sensor;
                const ValueRecord r = valueRecord(probe, busMs, Ds2438Form::Humidity);
                out.insert(out.end(), r.begin(), r.end());
            }
            return finish(std::move(out));
        }
        return refused(m);
    }
    // A digit outside 0..8 gets no answer at all here, whereas the 6183 above refuses the digits
    // it does not know.
    const auto ch = channelOf(digit, true);
    if (!ch)
        return std::nullopt;
    Bytes out = dataHead(m, digit);
    // Goes by `listed` in list order, as listIds does, so the n-th record belongs to the n-th ID
    // even when a unit has been unplugged.
    forEachListed(m, *ch, [&](const Unit& u) {
        const ValueRecord r = valueRecord(u, busMs, m.ds2438Form());
        out.insert(out.end(), r.begin(), r.end());
    });
    return finish(std::move(out));
}

std::optional<Bytes> numbering(Module& m, uint8_t digit)
{
    const auto ch = channelOf(digit, false);
    if (!ch)
        return std::nullopt;
    Bytes out = head('>', m);
    out.push_back(0x00);
    out.push_back(clampByte(m.listedCount(*ch)));
    // The numbers in force: one that was downloaded shows up only after the restart.
    forEachListed(m, *ch, [&](const Unit& u) { out.push_back(u.number); });
    return finish(std::move(out));
}

std::optional<Bytes> downloadNumber(Module& m, std::span<const uint8_t> f)
{
    const auto ch = channelOf(f[3], false);
    if (!ch)
        return std::nullopt;
    if (m.channelIsItu(*ch))
        return refused(m);
    auto units = listed(m.channels[*ch].units);
    // Both bytes are sent with 0x10 added, which keeps them clear of the CR: index 13 travels as
    // 0x1D, where a plain 0x0D in the fifth byte would end the frame in Framer::feed.
    const int index = f[4] - 0x10;
    const int number = f[5] - 0x10;
    if (index < 0 || index >= static_cast<int>(units.size()) || number < 0 || number > 64)
        return refused(m);
    // Comes after the other checks, so only a download that would have been accepted uses up one
    // of the refusals.
    if (m.faults.refuseNumberEntries > 0) {
        --m.faults.refuseNumberEntries;
        return refused(m);
    }
    // Kept aside until Module::restart; a second download before that replaces the first.
    units[index]->pendingNumber = static_cast<uint8_t>(number);
    return accepted(m);
}

// Finds an ITU unit by the number in force, and only if no unit has it, by a number still waiting
// for a restart. If one unit is 5 and another is to become 5, the first is meant. Among equals the
// first in the list wins.
Unit* ituByNumber(Module& m, int ch, int number)
{
    auto units = listed(m.channels[ch].units);
    for (Unit* u : units)
        if (u->kind == UnitKind::Itu && u->number == number)
            return u;
    for (Unit* u : units)
        if (u->kind == UnitKind::Itu && u->pendingNumber && *u->pendingNumber == number)
            return u;
    return nullptr;
}

// Decides between silence and refusal: without any ITU channel the ITU frames get no answer, while
// a module that has one refuses them for its other channels.
bool hasItuChannels(const Module& m)
{
    for (int ch = 0; ch < 8; ++ch)
        if (m.channelIsItu(ch))
            return true;
    return false;
}

std::optional<Bytes> ituOutput(Module& m, std::span<const uint8_t> f)
{
    const auto ch = channelOf(f[3], false);
    const auto number = decimalPair(f[4], f[5]);
    const auto value = parseHexPair(f[6], f[7]);
    if (!ch || !hasItuChannels(m))
        return std::nullopt;
    // A number or value that does not parse and a channel without ITU units all end as null, so
    // one refusal covers them. The tests come first because both optionals are dereferenced.
    Unit* u = number && value && m.channelIsItu(*ch) ? ituByNumber(m, *ch, *number) : nullptr;
    if (!u || (u->ituKind() != 5 && u->ituKind() != 6))
        return refused(m);
    // Kind 6 keeps the low four bits, so 0xF3 is stored as 0x03. Outputs change at once, unlike
    // numbers and settings, which wait for the restart.
    u->outputs = u->ituKind() == 6 ? static_cast<uint8_t>(*value & 0x0F) : *value;
    return accepted(m);
}

std::optional<Bytes> ituChange(Module& m, std::span<const uint8_t> f)
{
    const auto ch = channelOf(f[3], false);
    if (!ch || !hasItuChannels(m))
        return std::nullopt;
    const auto old = decimalPair(f[4], f[5]);
    Unit* u = old && m.channelIsItu(*ch) ? ituByNumber(m, *ch, *old) : nullptr;
    if (!u)
        return refused(m);
    // The seventh byte picks the change: '1' a new number in two decimal digits, so 0..99, and '2'
    // a new setting in two hex digits. Both wait for the restart.
    if (f[6] == '1') {
        const auto fresh = decimalPair(f[7], f[8]);
        if (!fresh)
            return refused(m);
        u->pendingNumber = static_cast<uint8_t>(*fresh);
        return accepted(m);
    }
    if (f[6] == '2') {
        const auto code = parseHexPair(f[7], f[8]);
        if (!code || u->ituKind() != 1)
            return refused(m);
        // Two code ranges map to one setting byte: 0xA0..0xAF to 0x00..0x0F and 0xF1..0xFF to
        // 0x11..0x1F. So 0xA5 gives 0x05 and 0xF3 gives 0x13, while 0xF0 is refused.
        // Module::restart writes the result into the third byte of the unit's ID.
        if (*code >= 0xA0 && *code <= 0xAF)
            u->pendingSetting = static_cast<uint8_t>(*code - 0xA0);
        else if (*code >= 0xF1)
            u->pendingSetting = static_cast<uint8_t>(0x10 | (*code - 0xF0));
        else
            return refused(m);
        return accepted(m);
    }
    return refused(m);
}

std::optional<Bytes> ioUnits(Module& m, uint8_t lead, uint8_t digit)
{
    const auto ch = channelOf(digit, false);
    if (m.model != 6184 || !ch)
        return std::nullopt;
    Bytes out = dataHead(m, digit);
    for (const Unit& u : m.channels[*ch].ioUnits) {
        if (!u.listed)
            continue;
        if (lead == '^') {
            out.insert(out.end(), u.id.begin(), u.id.end());
        } else {
            // An unplugged unit that is still listed fills its two bytes with 0xFF, so the units
            // after it keep their places.
            out.push_back(u.present ? u.inputs : 0xFF);
            out.push_back(u.present ? u.outputs : 0xFF);
        }
    }
    return finish(std::move(out));
}

std::optional<Bytes> ioOutput(Module& m, std::span<const uint8_t> f)
{
    const auto ch = channelOf(f[3], false);
    if (m.model != 6184 || !ch)
        return std::nullopt;
    auto units = listed(m.channels[*ch].ioUnits);
    // The position is in hex and counts from zero among the listed units, so "0A" is the eleventh.
    const auto position = parseHexPair(f[4], f[5]);
    if (!position || *position >= units.size() || (f[6] != '0' && f[6] != '1'))
        return refused(m);
    units[*position]->outputs = f[6] == '0' ? 0 : 1;
    return accepted(m);
}

}  // namespace

// Picks the handler by lead character and exact length. The handlers index the frame without
// checks of their own, so a new frame form needs its length test here. The address in f[1] and
// f[2] is not compared with the module's; the caller must have done that.
std::optional<std::vector<uint8_t>> answerFrame(Module& m, std::span<const uint8_t> f, int64_t busMs)
{
    const size_t n = f.size();
    // Five bytes are the shortest frame: lead, two address digits, one command byte and the CR.
    if (n < 5 || f[n - 1] != '\r')
        return std::nullopt;
    const uint8_t cmd = f[3];
    switch (f[0]) {
    case '$':
        return n == 5 ? dollar(m, cmd, busMs) : std::nullopt;
    case '%':
        return n == 12 ? configure(m, f) : std::nullopt;
    case '&':
        if (n != 5)
            return std::nullopt;
        if (cmd == '9') {
            Bytes reply = finish(head('>', m));
            // Only the pause starts here. The units and their numbers stay as they are until
            // Module::tick finds it over.
            m.silentUntilMs = busMs + resetPauseMs(m);
            m.restartPending = true;
            return reply;
        }
        if (const auto ch = channelOf(cmd, true))
            return listIds(m, *ch, cmd);
        return std::nullopt;
    case '#':
        return n == 5 ? values(m, cmd, busMs) : std::nullopt;
    case '*':
        return n == 5 ? numbering(m, cmd) : std::nullopt;
    case '/':
        // On a 6183 the command byte itself is the new output value, sent raw. It may be 0x0D, as
        // the framer looks for the closing CR only from the fifth byte on.
        if (n == 5 && m.model == 6183) {
            m.dioOutputs = cmd;
            Bytes out = head('!', m);
            out.push_back(cmd);
            return finishByteReply(m, std::move(out));
        }
        // Modules with mixed channels take number downloads under '^' and the others under '/';
        // with the wrong lead a seven-byte frame gets no answer.
        if (n == 7 && !m.isMixed())
            return downloadNumber(m, f);
        if (n == 9)
            return ituOutput(m, f);
        return std::nullopt;
    case '^':
        if (n == 7 && m.isMixed())
            return downloadNumber(m, f);
        return n == 5 ? ioUnits(m, '^', cmd) : std::nullopt;
    case '~':
        return n == 5 ? ioUnits(m, '~', cmd) : std::nullopt;
    case '@':
        // The length tells the two forms apart: eight bytes set an IO unit's output, ten change an
        // ITU unit.
        if (n == 8)
            return ioOutput(m, f);
        if (n == 10)
            return ituChange(m, f);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace sim
