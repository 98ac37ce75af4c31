#pragma once
// The pure parts of the storage module dialogs: the alarm values as dialog 1198 shows them, the
// bit order of the enable bytes, and the countdown after a work mode change.
#include <cstdint>
#include <map>
#include <string>

#include "modules/module_table.h"

namespace rxq {

// Bit i moved to bit 7 - i.
constexpr uint8_t reverseBits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<uint8_t>(r | (0x80u >> i));
    return r;
}

// Control id -> text of dialog 1198 for a storage module.
std::map<int, std::string> alarmParamsTexts(const ModuleRecord& module);

// Seconds the module needs to store its configuration and restart after the switch.
int modeChangeWaitSeconds(int sensorTotal, bool toSearchMode);

}  // namespace rxq
