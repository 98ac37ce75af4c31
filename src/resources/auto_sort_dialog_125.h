#pragma once
// Dialog 125 "自动排序参数设定": direction, trigger temperature, number range, enable.
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kAutoSortDialog = 125;
inline constexpr int kAutoSortConfirm = 1311;    // default button "确   认"
inline constexpr int kAutoSortLeave = 1312;      // "退   出"
inline constexpr int kAutoSortScroll = 1313;     // moves the trigger temperature
inline constexpr int kAutoSortRising = 1314;     // "上升触发"
inline constexpr int kAutoSortFalling = 1315;    // "下降触发"
inline constexpr int kAutoSortStart = 1316;      // first number
inline constexpr int kAutoSortEnd = 1317;        // last number
inline constexpr int kAutoSortThreshold = 1318;  // shows the trigger temperature, never read back
inline constexpr int kAutoSortEnabled = 1319;    // "自动排序允许"

ui::DialogTemplate autoSortDialogTemplate();

}  // namespace rxq::resources
