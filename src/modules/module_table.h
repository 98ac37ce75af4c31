#pragma once
// The program's picture of the bus: one slot per module found by the last search, each with what
// the parameter read found (the alarm values of a storage module too). The model groupings are
// pure predicates so the rest of the program never repeats model-code tests.
#include <array>
#include <cstddef>
#include <cstdint>

namespace rxq {

inline constexpr int kMaxModules = 64;
inline constexpr int kChannels = 8;
inline constexpr int kMaxNumbersPerChannel = 64;
inline constexpr uint8_t kNoFault = 0x80;
inline constexpr uint8_t kWorkModeSearch = 0;
inline constexpr uint8_t kWorkModeStorage = 1;
inline constexpr uint8_t kWorkModeNormal = 0xEE;
inline constexpr int kGenericModelCode = 5583;

// The alarm values a storage module reports with its counts.
struct StorageAlarmParams {
    int8_t highTempLimit = 0;
    int8_t lowTempLimit = 0;
    uint8_t tempHysteresis = 0;
    uint8_t highHumLimit = 0;
    uint8_t lowHumLimit = 0;
    uint8_t humHysteresis = 0;
    std::array<uint8_t, 4> tempAlarmEnable{};
    std::array<uint8_t, 2> humAlarmEnable{};
};

struct ModuleRecord {
    uint8_t address = 0;
    int typeCode = 0;
    int formatCode = 0;
    std::array<char, 8> moduleName{};       // 7 characters and a terminating 0
    int modelCode = kGenericModelCode;
    std::array<char, 6> firmwareVersion{};  // 5 characters and a terminating 0
    uint8_t faultCode = kNoFault;
    uint8_t errorChannels = 0;
    uint8_t warningChannels = 0;
    uint8_t channelMask = 0;
    std::array<uint8_t, kChannels> channelSensorCount{};
    int sensorTotal = 0;
    std::array<uint8_t, kChannels> channelItuCount{};
    int ituTotal = 0;
    uint8_t ituChannelMask = 0;
    uint8_t sensorChannelMask = 0;
    uint8_t workMode = kWorkModeNormal;
    StorageAlarmParams alarms;  // storage modules only
    bool numbersLoaded = false;
    std::array<std::array<uint8_t, kMaxNumbersPerChannel>, kChannels> sensorNumbers{};
    // How many numbers of each channel the last numbering read delivered: the others are not known.
    std::array<uint8_t, kChannels> numbersRead{};
};

struct ModuleTable {
    std::array<ModuleRecord, kMaxModules> slots{};
    int moduleCount = 0;
    bool modulesReady = false;
    int currentModule = 0;
    bool rescanRequired = false;

    // Empties the table (after a link change or when a stale table is discarded).
    void clear()
    {
        moduleCount = 0;
        modulesReady = false;
    }
    // The selected slot, clamped into the table.
    ModuleRecord& current() { return slots[static_cast<size_t>(currentModule < 0 || currentModule >= kMaxModules ? 0 : currentModule)]; }
};

// Model groupings. A module may be in a type group and a model group at once.
constexpr bool isSensorBusType(int typeCode) { return typeCode >= 0x80 && typeCode <= 0x83; }
constexpr bool isStorageModel(int modelCode) { return modelCode >= 5784 && modelCode <= 5786; }
constexpr bool isStorageHumidityModel(int modelCode) { return modelCode == 5786; }
constexpr bool isHumidityIoModel(int modelCode) { return modelCode == 6183; }
constexpr bool isIoUnitModel(int modelCode) { return modelCode == 6184; }
constexpr bool isItuModel(int modelCode) { return modelCode == 6243 || modelCode == 6281; }
constexpr bool isMixedModel(int modelCode) { return modelCode == 6245 || modelCode == 6246; }
constexpr bool isItuRangeModel(int modelCode) { return modelCode >= 6243 && modelCode <= 6281; }
constexpr bool isPlainKnownModel(int modelCode)
{
    return modelCode == 5584 || modelCode == 5585 || modelCode == 5586 || modelCode == 5883 || modelCode == 5884 ||
           modelCode == 5886;
}

inline bool isSensorBusModule(const ModuleRecord& m) { return isSensorBusType(m.typeCode); }
inline bool isStorageModule(const ModuleRecord& m) { return isStorageModel(m.modelCode); }
inline bool isHumidityIoModule(const ModuleRecord& m) { return isHumidityIoModel(m.modelCode); }
inline bool isIoUnitModule(const ModuleRecord& m) { return isIoUnitModel(m.modelCode); }
inline bool isItuModule(const ModuleRecord& m) { return isItuModel(m.modelCode); }
inline bool isMixedModule(const ModuleRecord& m) { return isMixedModel(m.modelCode); }
inline bool isItuRangeModule(const ModuleRecord& m) { return isItuRangeModel(m.modelCode); }

// The model code carried in name characters 3-6: their digit values, even when they are not
// digits, taken only when strictly between 5583 and 6583; 5583 otherwise.
int modelCodeFromName(const std::array<char, 8>& moduleName);

}  // namespace rxq
