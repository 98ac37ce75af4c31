#pragma once
// The dialogs behind "更多..." and "存储..." of dialog 1011: 1198 (the alarm values of a storage
// module), 169 (the port work mode) and 170 (the countdown after a mode change).
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kAlarmParamsDialog = 1198;
inline constexpr int kAlarmHighTemp = 1182;      // read-only, "%+03d"
inline constexpr int kAlarmLowTemp = 1183;
inline constexpr int kAlarmTempHysteresis = 1184;
inline constexpr int kAlarmHighHum = 1185;       // read-only, " %2d" or "----"
inline constexpr int kAlarmLowHum = 1186;
inline constexpr int kAlarmHumHysteresis = 1187;
inline constexpr int kAlarmFirstTempEnable = 1188;  // 1188-1191: sensors 0-7 .. 24-31
inline constexpr int kAlarmFirstHumEnable = 1192;   // 1192-1193: channels 1 and 2
inline constexpr int kAlarmLeave = 1194;         // "退   出"

inline constexpr int kPortStorageDialog = 169;
inline constexpr int kPortWorkMode = 1298;       // read-only, " %1d"
inline constexpr int kPortStartStorage = 1299;   // "启动存储模式", default button
inline constexpr int kPortLeave = 1300;          // "退          出"
inline constexpr int kPortStartSearch = 1301;    // "启动搜索模式"

inline constexpr int kModeChangeWaitDialog = 170;
inline constexpr int kModeChangeSeconds = 1302;  // read-only, "%02d"

ui::DialogTemplate alarmParamsTemplate();
ui::DialogTemplate portStorageTemplate();
ui::DialogTemplate modeChangeWaitTemplate();

}  // namespace rxq::resources
