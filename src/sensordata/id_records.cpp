/*
 * Turns the raw reply to an ID listing into display lines, raw records and CRC verdicts. Each
 * decoder lets channelReplyUnits determine how many records the reply holds, builds one line per
 * record and appends the notes last. Along the way it stores kinds, and depending on the listing
 * also numbers, versions and line texts, in the shared sensor tables. Records and verdicts grow
 * together, one each per unit, while the lines may run on with notes.
 */
#include "sensordata/id_records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "link/commands.h"
#include "modules/format_text.h"
#include "sensordata/onewire_crc.h"
#include "sensordata/reply_units.h"
#include "sensordata/value_decoding.h"

namespace rxq {

namespace {

// Room for a line's prefix and its ID: one allocation each line of a listing of up to 512.
constexpr size_t kLineRoom = 40;

// The span is not bounds-checked, so i must stay below the unit count that channelReplyUnits found
// for this reply.
std::span<const uint8_t, 8> record(std::span<const uint8_t> reply, int i)
{
    return reply.subspan(static_cast<size_t>(kReplyHeader + kIdRecordSize * i)).first<8>();
}

// An empty reply counts as refused, and testing for it first keeps reply[0] from being read.
bool refused(std::span<const uint8_t> reply) { return reply.empty() || reply[0] != static_cast<uint8_t>(kDataFollows); }

// A refusal has a line to show but no records, so callers that count records see no units.
IdListing refusal()
{
    IdListing l;
    l.result = 3;
    l.lines.push_back(kRefusedLine);
    return l;
}

size_t at(int i) { return static_cast<size_t>(i); }

// A negative count is raised to 0 first; converted to size_t as it is, it would ask for an
// enormous reservation.
void reserveFor(IdListing& l, int units)
{
    const auto n = static_cast<size_t>(std::max(units, 0)) + 2;  // and the notes
    l.lines.reserve(n);
    l.records.reserve(n);
    l.crcOk.reserve(n);
}

// The verdict stays empty for a unit whose record is not a ROM ID, as there is no CRC to check.
void addRecord(IdListing& l, std::span<const uint8_t, 8> r, bool romId)
{
    l.records.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]});
    l.crcOk.push_back(romId ? std::optional<bool>(romIdCrcOk(r)) : std::nullopt);
}

}  // namespace

// An empty optional does not compare equal to false, so units without a ROM ID never spoil the
// result, and a listing with no units is sound.
bool IdListing::idsSound() const
{
    for (const auto& ok : crcOk)
        if (ok == false)
            return false;
    return true;
}

// Version and setting are printed as two hex digits: kind 1 with version 0x51 and setting 0x03
// ends in 51-03. A kind outside the table, such as 7, is printed too so that it can be identified.
std::string ituLabel(uint8_t kind, uint8_t version, uint8_t setting)
{
    const char* fmt = nullptr;
    switch (kind) {
    case 0: fmt = "4771单湿度ITU---%02X-%02X "; break;
    case 1: fmt = "4772温湿度ITU---%02X-%02X "; break;
    case 2: fmt = "4773高温型ITU---%02X-%02X "; break;
    case 3: fmt = "4774-8温度ITU---%02X-%02X "; break;
    case 4: fmt = "4775-8输入ITU---%02X-%02X "; break;
    case 5: fmt = "4776-8输出ITU---%02X-%02X "; break;
    case 6: fmt = "4777-4入4出ITU---%02X-%02X "; break;
    case 11: fmt = "4782-4模拟量ITU---%02X-%02X "; break;
    default: break;
    }
    if (fmt)
        return formatText(fmt, version, setting);
    return formatText("(%02X ]未知ITU---%02X-%02X ", kind, version, setting);
}

// The separator follows every byte including the last, so bytes 28 FF with a space give "28 FF "
// with a trailing space.
void appendIdHex(std::string& line, std::span<const uint8_t, 8> r, std::string_view after)
{
    // By hand rather than by snprintf: a listing formats up to 512 of these. With one separator
    // or none (the lists, rxqctl, the watch) the text is put together on the stack and appended
    // at once.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (after.size() <= 1) {
        // Eight bytes at two digits and one separator fill the 24 characters exactly; no
        // terminator is needed because append is given the length.
        char text[24];
        size_t n = 0;
        for (uint8_t b : r) {
            text[n++] = kDigits[b >> 4];
            text[n++] = kDigits[b & 0x0F];
            if (!after.empty())
                text[n++] = after[0];
        }
        line.append(text, n);
        return;
    }
    for (uint8_t b : r) {
        line += kDigits[b >> 4];
        line += kDigits[b & 0x0F];
        line += after;
    }
}

std::string idHex(std::span<const uint8_t, 8> r, std::string_view after)
{
    std::string s;
    appendIdHex(s, r, after);
    return s;
}

// Pads to at least two digits and never cuts: 7 gives 07, 123 gives 123, 1000 gives 1000 and -5
// gives -5.
void appendTwoDigits(std::string& line, int value)
{
    // A list's places (up to 511) and numbers (up to 255) by hand; anything else as printf would.
    if (value >= 0 && value < 100) {
        const char digits[2] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
        line.append(digits, 2);
        return;
    }
    if (value >= 100 && value < 1000) {
        const char digits[3] = {static_cast<char>('0' + value / 100), static_cast<char>('0' + value / 10 % 10),
                                static_cast<char>('0' + value % 10)};
        line.append(digits, 3);
        return;
    }
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room.
    char digits[12];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    line.append(digits, end);
}

// Place 5 with number 12 gives 05(12)->, and any negative number gives 05(--)->.
void appendIndexPrefix(std::string& line, int index, int number)
{
    appendTwoDigits(line, index);
    if (number < 0) {
        line += "(--)->";
        return;
    }
    line += '(';
    appendTwoDigits(line, number);
    line += ")->";
}

// Tells whether a channel has no IDs to list. On a 5784 or 5785 only channel 0 can have them and
// on a 5786 channels 0 to 2, whatever the counts say; ALL is never ruled out here.
bool channelIdsEmpty(const ModuleRecord& m, int channel)
{
    if (channel < kAllChannels && reportedUnits(m, channel) == 0)
        return true;
    if ((m.modelCode == 5784 || m.modelCode == 5785) && channel >= 1 && channel <= 7)
        return true;
    return m.modelCode == 5786 && channel >= 3 && channel <= 7;
}

// Decodes a listing of ID-listed sensors. On the storage humidity model channels 1 and 2 hold 4772
// units, which get a fixed line instead of an ID; for that model the first reply byte is not taken
// as a refusal.
IdListing decodeChannelIds(const ModuleRecord& m, int c, int replyOffset, std::span<const uint8_t> reply, SensorTables& t)
{
    const bool storage5786 = isStorageHumidityModel(m.modelCode);
    if (!storage5786 && refused(reply))
        return refusal();
    const UnitSpan s = channelReplyUnits(m, c, kIdRecordSize, replyOffset, reply);
    // The 4772 units of a 5786 follow channel 0's sensors in the all-channels list.
    const int channel0 = std::min<int>(m.channelSensorCount[0], kUnitsPerChannel);
    // Every reported unit is preset to the 4772 kind, and the loop below then overwrites channel
    // 0's share with the real family bytes. Units reported but absent from the reply thus still
    // have a kind.
    if (storage5786 && c == kAllChannels)
        for (int i = 0; i < std::min(reportedUnits(m, c), kAllUnits); ++i)
            t.allSensorKind[at(i)] = kItuThKind;

    IdListing l;
    reserveFor(l, s.count);
    for (int i = 0; i < s.count; ++i) {
        const auto r = record(reply, i);
        // With 3 sensors on channel 0 and 5 records in the ALL list, records 0 to 2 are sensors
        // and 3 and 4 are 4772 units, which get no CRC check.
        const bool thUnit = storage5786 && ((c == 1 || c == 2) || (c == kAllChannels && i >= channel0));
        addRecord(l, r, !thUnit);
        std::string text;
        if (storage5786 && (c == 1 || c == 2)) {
            t.sensorKind[at(c)][at(i)] = kItuThKind;
            text = kThUnitLine;
        } else if (storage5786 && c == kAllChannels) {
            if (i < channel0) {
                t.allSensorKind[at(i)] = r[0];
                text.reserve(kLineRoom);
                appendIndexPrefix(text, i);
                appendIdHex(text, r, " ");
            } else {
                text = kThUnitLine;
            }
        } else {
            text.reserve(kLineRoom);
            if (c == kAllChannels) {
                t.allSensorKind[at(i)] = r[0];
                appendIndexPrefix(text, i);
            } else {
                t.sensorKind[at(c)][at(i)] = r[0];
                if (m.numbersLoaded) {
                    const uint8_t number = m.sensorNumbers[at(c)][at(i)];
                    // Edited and loaded numbers start out equal, so listing a channel again
                    // discards edits that were not yet in the module record.
                    t.editedNumbers[at(i)] = t.loadedNumbers[at(i)] = number;
                    appendIndexPrefix(text, i, number);
                } else {
                    appendIndexPrefix(text, i);
                }
            }
            appendIdHex(text, r, " ");
        }
        // The stored text is cut to kIdListTextMax and must be taken before the line is moved away
        // below.
        if (c < kAllChannels)
            t.idListText[at(i)].assign(text, 0, kIdListTextMax);
        l.lines.push_back(std::move(text));
    }
    // Notes go into the lines only, so the number of records stays the number of unit lines, which
    // the dialog relies on to tell units from notes.
    addUnitNotes(l.lines, s);
    return l;
}

// Here a record's first three bytes are kind, version and setting. Versions and settings are kept
// only for mixed modules with a valid slot, and only for the first kItuRecordedUnits units of a
// channel, because the tables have no room for more.
IdListing decodeItuIds(const ModuleRecord& m, int slot, int c, int replyOffset, std::span<const uint8_t> reply,
                       SensorTables& t)
{
    if (refused(reply))
        return refusal();
    const UnitSpan s = channelReplyUnits(m, c, kIdRecordSize, replyOffset, reply);
    const bool keepVersions = isMixedModule(m) && slot >= 0 && slot < kMaxModules;
    IdListing l;
    reserveFor(l, s.count);
    for (int i = 0; i < s.count; ++i) {
        const auto r = record(reply, i);
        addRecord(l, r, false);
        std::string line;
        line.reserve(kLineRoom);
        if (c == kAllChannels) {
            t.allSensorKind[at(i)] = r[0];
            appendIndexPrefix(line, i);
        } else {
            t.sensorKind[at(c)][at(i)] = r[0];
            if (keepVersions && i < kItuRecordedUnits) {
                t.ituVersion[at(slot)][at(c)][at(i)] = r[1];
                t.ituSetting[at(slot)][at(c)][at(i)] = r[2];
            }
            appendIndexPrefix(line, i, m.sensorNumbers[at(c)][at(i)]);
        }
        line += ituLabel(r[0], r[1], r[2]);
        l.lines.push_back(std::move(line));
    }
    addUnitNotes(l.lines, s);
    return l;
}

// Decodes a list in which sensors and ITU units are mixed, so each record has to show by its own
// bytes which of the two it is.
IdListing decodeMixedIds(const ModuleRecord& m, int replyOffset, std::span<const uint8_t> reply, SensorTables& t)
{
    if (refused(reply))
        return refusal();
    const UnitSpan s = channelReplyUnits(m, kAllChannels, kIdRecordSize, replyOffset, reply);
    IdListing l;
    reserveFor(l, s.count);
    for (int i = 0; i < s.count; ++i) {
        const auto r = record(reply, i);
        // An ITU record uses bytes 0 to 2 only, so anything nonzero in bytes 3 to 7 marks a ROM
        // ID. A record 01 51 03 followed by five zeros is an ITU unit of kind 1.
        bool sensor = false;
        for (int k = 3; k < 8; ++k)
            sensor = sensor || r[at(k)] != 0;
        // The mark added to a sensor's family byte keeps it apart from the small ITU kind numbers
        // in the shared table; the sum is stored in 8 bits.
        const auto kind = static_cast<uint8_t>(sensor ? r[0] + kSensorMark : r[0]);
        addRecord(l, r, sensor);
        t.allSensorKind[at(i)] = kind;
        std::string text;
        text.reserve(kLineRoom);
        appendIndexPrefix(text, i);
        if (isMarkedSensorKind(kind))
            appendIdHex(text, r, " ");
        else
            text += ituLabel(kind, r[1], r[2]);  // unknown kinds get the unrecognised label with k
        l.lines.push_back(std::move(text));
    }
    addUnitNotes(l.lines, s);
    return l;
}

}  // namespace rxq
