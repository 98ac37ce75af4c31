/*
 * Checks module replies for their form and decodes them into a ModuleRecord. replyIn gives a view
 * of the receive buffer that starts behind any echo; positions count from 0, with the lead at 0,
 * the address digits at 1 and 2 and the data from 3. The decoders compare neither the address nor
 * the closing CR, so the matching form check has to come first. Later steps depend on earlier
 * ones: the layout of a counts reply and the choice of further reads follow from type and model
 * codes already in the record.
 */
#include "modules/module_replies.h"

#include <algorithm>
#include <cstring>

#include "link/commands.h"

namespace rxq {

uint8_t ReplyView::hexPair(size_t i) const
{
    return hexPairValue(character(i), character(i + 1));
}

// The offset is clamped to the buffer, so a value outside it gives a view from the start or an
// empty one at the end; without that, subspan would be undefined for an offset beyond the buffer.
ReplyView replyIn(const LinkState& state)
{
    auto offset = static_cast<size_t>(std::clamp(state.replyOffset, 0, kRxBufferSize));
    return ReplyView(std::span<const uint8_t>(state.rxBuffer).subspan(offset));
}

bool replyFrom(const ReplyView& reply, char lead, uint8_t address)
{
    const auto digits = formatAddressDigits(address);
    return reply.begins(lead) && reply.character(1) == digits[0] && reply.character(2) == digits[1];
}

// `received` counts the bytes behind the echo, as sendModuleConfig passes it, and must equal
// `length` exactly. Four is the shortest form: lead, two address digits, CR at 3. The minimum also
// keeps length - 1 from falling on an address digit or below zero.
bool replyInForm(const ReplyView& reply, int received, char lead, uint8_t address, int length)
{
    return length >= 4 && received == length && replyFrom(reply, lead, address) &&
           reply.at(static_cast<size_t>(length - 1)) == kCarriageReturn;
}

namespace {

constexpr char kRefused = '?';

bool upperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The range is half open, and an empty one passes: acceptedInForm's default hexEnd of 3 therefore
// checks no data characters at all. Lower-case digits fail.
bool upperHexBetween(const ReplyView& reply, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
        if (!upperHexDigit(reply.character(i)))
            return false;
    return true;
}

// "!", the address, `length` characters in all, CR last, hex digits from character 3 to `hexEnd`.
bool acceptedInForm(const ReplyView& reply, int received, uint8_t address, int length, size_t hexEnd = 3)
{
    return replyInForm(reply, received, kAccepted, address, length) && upperHexBetween(reply, 3, hexEnd);
}

// A reply whose lead is not "!", from the module, in the four bytes of a refusal: the reads that
// decode such a reply into a value of their own ($AAE, $AAT, $AAR) take it.
bool otherLeadInForm(const ReplyView& reply, int received, uint8_t address)
{
    const auto digits = formatAddressDigits(address);
    return received == 4 && !reply.begins(kAccepted) && reply.character(1) == digits[0] &&
           reply.character(2) == digits[1] && reply.at(3) == kCarriageReturn;
}

}  // namespace

bool refusalInForm(const ReplyView& reply, int received, uint8_t address)
{
    return replyInForm(reply, received, kRefused, address, 4);
}

// The hex check covers characters 3 to 8, so the three pairs are known to be digits before they
// are converted.
std::optional<TypeCodes> typeCodesInForm(const ReplyView& reply, int received, uint8_t address)
{
    if (!acceptedInForm(reply, received, address, kTypeCodesReplyLength, 9))
        return std::nullopt;
    return TypeCodes{reply.hexPair(3), reply.hexPair(5), reply.hexPair(7)};
}

// Takes the four characters behind a three-character prefix: for "RXQ5586" the value grows 5, 55,
// 558, 5586. Characters are not tested for being digits; only the final value is, and one outside
// the open range from kGenericModelCode to 6583 becomes the generic code.
int modelCodeFromName(const std::array<char, 8>& name)
{
    int value = 0;
    for (size_t i = 3; i <= 6; ++i)
        value = value * 10 + (static_cast<unsigned char>(name[i]) - '0');
    return value > kGenericModelCode && value < 6583 ? value : kGenericModelCode;
}

// The pair at 5 is left out here; only typeCodesInForm returns it.
void decodeTypeCodes(ModuleRecord& module, const ReplyView& reply)
{
    module.typeCode = reply.hexPair(3);
    module.formatCode = reply.hexPair(7);
}

// Seven characters, 3 to 9, then the terminator. The model code is derived in the same step so
// that it always matches the name just stored.
void decodeName(ModuleRecord& module, const ReplyView& reply)
{
    for (size_t i = 0; i < 7; ++i)
        module.moduleName[i] = reply.character(3 + i);
    module.moduleName[7] = 0;
    module.modelCode = modelCodeFromName(module.moduleName);
}

void decodeFirmware(ModuleRecord& module, const ReplyView& reply)
{
    for (size_t i = 0; i < 5; ++i)
        module.firmwareVersion[i] = reply.character(3 + i);
    module.firmwareVersion[5] = 0;
}

// Any other lead clears all three fields, so faults from an earlier read do not stay in the
// record.
void decodeFaults(ModuleRecord& module, const ReplyView& reply)
{
    if (reply.begins(kAccepted)) {
        module.faultCode = reply.hexPair(3);
        module.errorChannels = reply.hexPair(5);
        module.warningChannels = reply.hexPair(7);
    } else {
        module.faultCode = kNoFault;
        module.errorChannels = 0;
        module.warningChannels = 0;
    }
}

// Position of the first two-digit count, or nullopt when the counts are not sent as pairs or the
// layout is not known. Raw layouts must be sorted out before this is called, as decodeCounts and
// countsReplyLength both do.
std::optional<int> countPairsStart(const ModuleRecord& module)
{
    if (isHumidityIoModule(module))
        return 3;
    if (isSensorBusModule(module) || isItuRangeModule(module))
        return 5;
    // Storage modules carry their alarm values in the pairs after the channel mask.
    if (isStorageModule(module) && !isStorageHumidityModel(module.modelCode))
        return 5;
    return std::nullopt;
}

// Picks one of three layouts by the record's type and model: raw IO-unit counts, raw humidity
// storage values, or hex pairs. The order of the tests must stay the same as in countsReplyLength,
// or a reply would be checked as one layout and decoded as another.
void decodeCounts(ModuleRecord& module, const ReplyView& reply)
{
    StorageAlarmParams& alarms = module.alarms;
    module.channelMask = reply.hexPair(3);
    module.sensorTotal = 0;
    auto& counts = module.channelSensorCount;

    if (isIoUnitModule(module)) {
        module.ituTotal = 0;
        // Sensor counts lie at 5 to 12 and IO-unit counts at 13 to 20, which with the CR at 21
        // makes the 22 bytes of countsReplyLength.
        for (size_t j = 0; j < kChannels; ++j) {
            counts[j] = reply.at(5 + j);
            module.channelItuCount[j] = reply.at(13 + j);
            module.sensorTotal += counts[j];
            module.ituTotal += module.channelItuCount[j];
        }
        return;
    }

    if (isStorageHumidityModel(module.modelCode)) {
        counts.fill(0);
        for (size_t j = 0; j < 3; ++j) {
            counts[j] = reply.at(5 + j);
            module.sensorTotal += counts[j];
        }
        // Temperature limits are sent with 55 added so that negative ones fit an unsigned byte: 80
        // means 25, and 30 means -25.
        alarms.highTempLimit = static_cast<int8_t>(reply.at(8) - 55);
        alarms.lowTempLimit = static_cast<int8_t>(reply.at(9) - 55);
        alarms.highHumLimit = reply.at(10);
        alarms.lowHumLimit = reply.at(11);
        alarms.tempHysteresis = reply.at(12);
        alarms.humHysteresis = reply.at(13);
        for (size_t j = 0; j < 4; ++j)
            alarms.tempAlarmEnable[j] = reply.at(14 + j);
        for (size_t j = 0; j < 2; ++j)
            alarms.humAlarmEnable[j] = reply.at(18 + j);
        return;
    }

    auto start = countPairsStart(module);
    // With no known layout the mask just read is kept, while the counts and their total are zero.
    if (!start) {
        counts.fill(0);
        return;
    }
    for (size_t j = 0; j < kChannels; ++j) {
        counts[j] = reply.hexPair(static_cast<size_t>(*start) + 2 * j);
        module.sensorTotal += counts[j];
    }
    // For a storage module only the first of the eight pairs is a count; the other seven were read
    // into `counts` as alarm values and are moved out here.
    if (isStorageModule(module)) {
        alarms.highTempLimit = static_cast<int8_t>(counts[1] - 55);
        alarms.lowTempLimit = static_cast<int8_t>(counts[2] - 55);
        std::copy_n(counts.begin() + 3, 4, alarms.tempAlarmEnable.begin());
        alarms.tempHysteresis = counts[7];
        alarms.highHumLimit = 0;
        alarms.lowHumLimit = 0;
        alarms.humHysteresis = 0;
        alarms.humAlarmEnable.fill(0);
        // Clear these only after the copies above, which still read them. The total is then set
        // again because the loop had added the alarm values to it.
        std::fill(counts.begin() + 1, counts.end(), 0);
        module.sensorTotal = counts[0];
    }
}

std::optional<int> countsReplyLength(const ModuleRecord& module)
{
    if (isIoUnitModule(module))
        return 22;  // mask, eight raw sensor and eight raw IO-unit counts
    if (isStorageHumidityModel(module.modelCode))
        return 21;  // mask, three raw counts, twelve raw alarm bytes
    // Two characters per channel and the CR: 22 for pairs starting at 5, 20 for pairs starting at
    // 3.
    if (const auto start = countPairsStart(module))
        return *start + 2 * kChannels + 1;
    return std::nullopt;
}

ReplyLayout paramReplyLayout(Command which, const ModuleRecord& module)
{
    ReplyLayout layout;
    if (which != Command::Counts)
        return layout;
    layout.countsLength = countsReplyLength(module).value_or(0);
    // A raw count of 13 has the same value as CR, so in these layouts the first CR need not be the
    // end of the reply.
    layout.countsRaw = isIoUnitModule(module) || isStorageHumidityModel(module.modelCode);
    return layout;
}

bool paramReplyInForm(Command which, const ReplyView& reply, int received, const ModuleRecord& module,
                      int replyOffset)
{
    const uint8_t address = module.address;
    switch (which) {
    case Command::TypeCodes: return typeCodesInForm(reply, received, address).has_value();
    case Command::Name: return acceptedInForm(reply, received, address, 11);
    case Command::Firmware: return acceptedInForm(reply, received, address, 9);
    // A reply not beginning "!" means no fault information, no channel masks, the normal work
    // mode; "!" and the module's address alone is the normal work mode too, as a character 3 that
    // is neither "0" nor "1" is.
    case Command::Faults:
        return acceptedInForm(reply, received, address, 10, 9) || otherLeadInForm(reply, received, address);
    case Command::ChannelMasks:
        return acceptedInForm(reply, received, address, 8, 7) || otherLeadInForm(reply, received, address);
    case Command::WorkMode:
        return acceptedInForm(reply, received, address, 5) || acceptedInForm(reply, received, address, 4) ||
               otherLeadInForm(reply, received, address);
    case Command::Counts: {
        const std::optional<int> length = countsReplyLength(module);
        // Without a known layout, any accepted reply of four bytes or more that ends in CR passes.
        if (!length)
            return received >= 4 && replyInForm(reply, received, kAccepted, address, received);
        // The raw layouts can be checked for their length only.
        const bool raw = isIoUnitModule(module) || isStorageHumidityModel(module.modelCode);
        // Byte limit of the exchange with the echo taken off. A longer layout is cut before its
        // CR, so the last return asks for exactly this many bytes and does not look for a CR.
        const int readable = commandInfo(which).reply.of(replyOffset) + 1 - replyOffset;
        if (*length <= readable)
            return acceptedInForm(reply, received, address, *length, raw ? 5 : static_cast<size_t>(*length - 1));
        return received == readable && replyFrom(reply, kAccepted, address) &&
               upperHexBetween(reply, 3, raw ? 5 : static_cast<size_t>(readable));
    }
    default: return false;
    }
}

void decodeChannelMasks(ModuleRecord& module, const ReplyView& reply)
{
    if (reply.begins(kAccepted)) {
        module.ituChannelMask = reply.hexPair(3);
        module.sensorChannelMask = reply.hexPair(5);
    } else {
        module.ituChannelMask = 0;
        module.sensorChannelMask = 0;
    }
}

void decodeWorkMode(ModuleRecord& module, const ReplyView& reply)
{
    char mode = reply.character(3);
    if (reply.begins(kAccepted) && mode == '0')
        module.workMode = kWorkModeSearch;
    else if (reply.begins(kAccepted) && mode == '1')
        module.workMode = kWorkModeStorage;
    else
        module.workMode = kWorkModeNormal;
}

// The six bytes besides the numbers are lead, two address digits, 0x00, the count and CR; three
// numbers make a reply of 9 bytes.
bool numberingInForm(const ReplyView& reply, int received, uint8_t address, int count)
{
    return count >= 0 && reply.at(3) == 0x00 && reply.at(4) == count &&
           replyInForm(reply, received, kDataFollows, address, count + 6);
}

// Returns false with the record untouched when the channel, lead or zero byte is wrong.
bool decodeNumbering(ModuleRecord& module, int channel, const ReplyView& reply)
{
    if (channel < 0 || channel >= kChannels || !reply.begins(kDataFollows) || reply.at(3) != 0x00)
        return false;
    auto& numbers = module.sensorNumbers[static_cast<size_t>(channel)];
    size_t count = reply.at(4);
    if (count == 0) {
        numbers.fill(0);
    } else {
        size_t available = reply.size() > 5 ? reply.size() - 5 : 0;
        // The count byte can claim up to 255, so it is limited to the room in the array and the
        // bytes in the view. Entries beyond it keep their old values; numbersRead tells how many
        // are valid.
        count = std::min({count, numbers.size(), available});
        for (size_t i = 0; i < count; ++i)
            numbers[i] = reply.at(5 + i);
    }
    module.numbersRead[static_cast<size_t>(channel)] = static_cast<uint8_t>(count);
    module.numbersLoaded = true;
    return true;
}

namespace {

// Name stands before Counts because decodeCounts needs the model code that decodeName sets; keep
// that order when adding a read.
constexpr ParamRead kParamReads[] = {
    {'2', Command::TypeCodes, true, decodeTypeCodes},   {'M', Command::Name, true, decodeName},
    {'F', Command::Firmware, false, decodeFirmware},    {'E', Command::Faults, false, decodeFaults},
    {'6', Command::Counts, true, decodeCounts},         {'T', Command::ChannelMasks, false, decodeChannelMasks},
    {'R', Command::WorkMode, false, decodeWorkMode},
};

}  // namespace

std::span<const ParamRead> paramReads() { return kParamReads; }

bool readFor(const ParamRead& read, const ModuleRecord& module)
{
    return read.which != Command::ChannelMasks || isMixedModule(module);
}

// Needs a record whose type code is already decoded. The tests are independent, so a module
// meeting several gets an entry for each, in this order, and one meeting none gets an empty list.
std::vector<NumberingRead> numberingReads(const ModuleRecord& module)
{
    std::vector<NumberingRead> reads;
    if (module.typeCode == 0x80)
        reads.push_back({8, false});
    if (module.typeCode == 0x82)
        reads.push_back({1, false});
    if (module.typeCode == 0x83)
        reads.push_back({8, false});
    if (isIoUnitModule(module))
        reads.push_back({8, false});
    if (isItuModule(module))
        reads.push_back({8, true});
    if (isMixedModule(module))
        reads.push_back({8, false});
    return reads;
}

}  // namespace rxq
