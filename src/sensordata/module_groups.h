#pragma once
// The module groups the data display dispatches on. A module may be in several at once.
#include "modules/module_table.h"

namespace rxq {

// Channels of ID-listed temperature sensors: type codes 128..131, or the IO-unit module.
inline bool isDataSensorModule(const ModuleRecord& m) { return isSensorBusType(m.typeCode) || isIoUnitModel(m.modelCode); }
// Modules fast enough for the 0.5 s refresh.
inline bool isFastModule(const ModuleRecord& m)
{
    return m.modelCode == 5586 || m.modelCode == 5886 || m.modelCode == 6246 || m.modelCode == 6281;
}

}  // namespace rxq
