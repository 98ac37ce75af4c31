#pragma once
// Dialog 110 "曲线参数设定" (channel, curve slots, mode, ranges, sampling period) and dialog 116
// "湿度显示设定" (the 6183's two channels, humidity range, sampling period).
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kCurveDialog = 110;
inline constexpr int kCurveChannel = 1064;     // drop-down "CH0".."CH7"
inline constexpr int kCurveSlot1 = 1054;       // drop-downs 1054..1057: sensor of curve slot 1..4
inline constexpr int kCurveShowTemp = 1130;    // radio "显示温度曲线"
inline constexpr int kCurveShowHum = 1131;     // radio "显示湿度曲线"
inline constexpr int kCurveTempStartEdit = 1060;
inline constexpr int kCurveTempStartBar = 1058;
inline constexpr int kCurveTempEndEdit = 1061;
inline constexpr int kCurveTempEndBar = 1059;
inline constexpr int kCurveHumStartEdit = 1132;
inline constexpr int kCurveHumStartBar = 1134;
inline constexpr int kCurveHumEndEdit = 1133;
inline constexpr int kCurveHumEndBar = 1135;
inline constexpr int kCurvePeriodEdit = 1063;
inline constexpr int kCurvePeriodBar = 1062;
inline constexpr int kCurveConfirm = 1066;     // default button "确认"
inline constexpr int kCurveLeave = 1065;       // "退出"

inline constexpr int kHumidityDialog = 116;
inline constexpr int kHumChannel0 = 1082;      // check box "通道0"
inline constexpr int kHumChannel1 = 1083;      // check box "通道1"
inline constexpr int kHumStartEdit = 1088;
inline constexpr int kHumStartBar = 1089;
inline constexpr int kHumEndEdit = 1087;
inline constexpr int kHumEndBar = 1086;
inline constexpr int kHumPeriodEdit = 1084;
inline constexpr int kHumPeriodBar = 1085;
inline constexpr int kHumConfirm = 1080;       // default button "确  认"
inline constexpr int kHumLeave = 1081;         // "退   出"

ui::DialogTemplate curveDialogTemplate();
ui::DialogTemplate humidityDialogTemplate();

}  // namespace rxq::resources
