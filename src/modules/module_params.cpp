/*
 * Turns a module record into the texts, visibility flags and baud list of the parameters dialog,
 * without touching any window. The fields common to all modules are filled first, then blocks
 * chosen by module kind add channel marks and counts. Those blocks are separate tests, not one
 * chain, so where two apply the later one overwrites texts set by the earlier.
 */
#include "modules/module_params.h"

#include <cstring>

#include "link/link_state.h"
#include "modules/format_text.h"
#include "resources/module_params_1011.h"

namespace rxq {

namespace res = resources;

namespace {

template <size_t N>
std::string fieldText(const std::array<char, N>& field)
{
    // The length is bounded by N because a field filled to its last character has no terminating
    // zero.
    return std::string(field.data(), strnlen(field.data(), N));
}

bool bit(uint8_t mask, int i) { return (mask >> i) & 1; }

// Only hides channels and never shows one, so a channel present in the mask keeps the state its
// control already has. Mask 0x05 leaves channels 0 and 2 alone and hides the rest.
void showChannelsOf(ModuleParamsView& v, uint8_t mask)
{
    for (int i = 0; i < kChannels; ++i)
        if (!bit(mask, i))
            v.shown[res::kParamsFirstChannel + i] = false;
}

void countsOf(ModuleParamsView& v, const ModuleRecord& m, int sum)
{
    for (int i = 0; i < kChannels; ++i)
        v.texts[res::kParamsFirstCount + i] = formatText("%2d", m.channelSensorCount[size_t(i)]);
    v.texts[res::kParamsCountSum] = formatText("%3d", sum);
}

}  // namespace

std::string workModeText(uint8_t workMode)
{
    if (workMode == kWorkModeNormal)
        return "正常模式";
    return workMode == kWorkModeStorage ? "存储模式" : "搜索模式";
}

ModuleParamsView fillModuleParams(const ModuleRecord& m, int baudIndex)
{
    ModuleParamsView v;
    v.texts[res::kParamsName] = fieldText(m.moduleName);
    v.texts[res::kParamsType] = formatText("%02X", unsigned(m.typeCode & 0xFF));
    v.texts[res::kParamsFormat] = formatText("%02X", unsigned(m.formatCode & 0xFF));
    v.texts[res::kParamsWorkMode] = workModeText(m.workMode);
    v.texts[res::kParamsFirmware] = fieldText(m.firmwareVersion);
    v.texts[res::kParamsAddress] = formatText("%02X", unsigned(m.address));
    for (int rate : kBaudRates)
        v.baudItems.push_back(formatText("%5d", rate));
    v.baudSelection = baudIndex;

    // Start with all of these hidden; the mixed module block below turns on the ones in its mask.
    for (int i = 0; i < kChannels; ++i)
        v.shown[res::kParamsFirstItuChannel + i] = false;

    // The two buttons swap roles by module kind. A storage module has "more" at all times and
    // "storage" only outside normal mode; other modules never have "storage" and get "more" only
    // outside normal mode.
    const bool normal = m.workMode == kWorkModeNormal;
    if (isStorageModule(m)) {
        v.shown[res::kParamsMore] = true;
        v.shown[res::kParamsStorage] = !normal;
    } else {
        v.shown[res::kParamsStorage] = false;
        v.shown[res::kParamsMore] = !normal;
    }

    const bool ioUnit = isIoUnitModule(m);
    v.shown[res::kParamsSecondLabel] = ioUnit;
    for (int i = 0; i <= kChannels; ++i)
        v.shown[res::kParamsFirstSecondCount + i] = ioUnit;  // the eight counts and their sum

    // Without a fault the channel masks are not looked at, so stale bits in them cannot bring up a
    // mark.
    if (m.faultCode == kNoFault) {
        for (int i = 0; i < kChannels; ++i) {
            v.shown[res::kParamsFirstWarning + i] = false;
            v.shown[res::kParamsFirstError + i] = false;
        }
        v.texts[res::kParamsFaultCode] = "None";
        v.texts[res::kParamsFaultChannels] = "None";
    } else {
        for (int i = 0; i < kChannels; ++i) {
            v.shown[res::kParamsFirstError + i] = bit(m.errorChannels, i);
            v.shown[res::kParamsFirstWarning + i] = bit(m.warningChannels, i);
        }
        v.texts[res::kParamsFaultCode] = formatText("%02X", unsigned(m.faultCode));
        v.texts[res::kParamsFaultChannels] = formatText("%02X-%02X", unsigned(m.errorChannels), unsigned(m.warningChannels));
    }

    if (isSensorBusModule(m)) {
        showChannelsOf(v, m.channelMask);
        // Model 5784 shows its first channel count as the sum; the others show the total kept in
        // the record.
        countsOf(v, m, m.modelCode == 5784 ? m.channelSensorCount[0] : m.sensorTotal);
    }
    if (isHumidityIoModule(m)) {
        for (int i = 0; i < kChannels; ++i)
            v.shown[res::kParamsFirstChannel + i] = false;
        // These two values are shown in hex, unlike the decimal counts of the other kinds: 26
        // appears as "1A".
        v.texts[res::kParamsFirstCount] = formatText("%02X", unsigned(m.channelSensorCount[0]));
        v.texts[res::kParamsFirstCount + 1] = formatText("%02X", unsigned(m.channelSensorCount[1]));
    }
    if (isItuRangeModule(m)) {
        if (isMixedModule(m)) {
            // A mixed module has a mask for each of its two channel kinds, so one channel position
            // can carry either mark.
            showChannelsOf(v, m.sensorChannelMask);
            for (int i = 0; i < kChannels; ++i)
                if (bit(m.ituChannelMask, i))
                    v.shown[res::kParamsFirstItuChannel + i] = true;
        } else {
            showChannelsOf(v, m.channelMask);
        }
        countsOf(v, m, m.sensorTotal);
    }
    if (ioUnit) {
        v.texts[res::kParamsSecondLabel] = "  DIO数量:";
        showChannelsOf(v, m.channelMask);
        countsOf(v, m, m.sensorTotal);
        for (int i = 0; i < kChannels; ++i)
            v.texts[res::kParamsFirstSecondCount + i] = formatText("%2d", m.channelItuCount[size_t(i)]);
        v.texts[res::kParamsSecondSum] = formatText("%3d", m.ituTotal);
    } else {
        v.texts[res::kParamsSecondLabel] = "  ITU数量:";
    }
    return v;
}

}  // namespace rxq
