#pragma once
// Dialog 1011 "模块参数": what the search read of the current module, the new address and baud
// rate, the channel icons and counts, and the fault status.
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kModuleParamsDialog = 1011;
inline constexpr int kParamsName = 1104;           // read-only: the module name
inline constexpr int kParamsSeries = 0;            // read-only: the series text of the template, never changed
inline constexpr int kParamsType = 1106;           // read-only: type code, "%02X"
inline constexpr int kParamsFormat = 1108;         // read-only: format code, "%02X"
inline constexpr int kParamsFirmware = 1109;       // read-only
inline constexpr int kParamsWorkMode = 1308;       // read-only: work mode text
inline constexpr int kParamsAddress = 1105;        // the address, editable (upper case): the new address
inline constexpr int kParamsBaud = 1107;           // editable combo: the five rates, the new rate
inline constexpr int kParamsFirstChannel = 1110;   // 1110-1117: channel icons (bitmap 1007)
inline constexpr int kParamsFirstItuChannel = 1271;// 1271-1278: second channel icons (bitmap 164)
inline constexpr int kParamsFirstCount = 1118;     // 1118-1125: counts per channel
inline constexpr int kParamsCountSum = 1126;
inline constexpr int kParamsSecondLabel = 1150;    // label of the second count row
inline constexpr int kParamsFirstSecondCount = 1151;  // 1151-1158: second counts per channel
inline constexpr int kParamsSecondSum = 1159;
inline constexpr int kParamsFaultCode = 1170;      // read-only: fault code
inline constexpr int kParamsFaultChannels = 1171;  // read-only: error and warning masks
inline constexpr int kParamsFirstError = 1172;     // 1172-1179: error icons (bitmap 148)
inline constexpr int kParamsFirstWarning = 1160;   // 1160-1167: warning icons (bitmap 149)
inline constexpr int kParamsApply = 1100;          // "确认"
inline constexpr int kParamsLeave = 1102;          // "退出"
inline constexpr int kParamsMore = 1181;           // "更多..."
inline constexpr int kParamsStorage = 1331;        // "存储..."

ui::DialogTemplate moduleParamsTemplate();

}  // namespace rxq::resources
