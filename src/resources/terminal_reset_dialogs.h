#pragma once
// The terminal (dialog 1010 "终端方式") and the countdown after a module reset (dialog 113).
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kTerminalDialog = 1010;
inline constexpr int kTerminalLeave = 220;    // "退  出"
inline constexpr int kTerminalSend = 221;     // "发  送", default button
inline constexpr int kTerminalCommand = 222;  // the frame typed, upper case
inline constexpr int kTerminalAnswer = 223;   // the answer shown, upper case

inline constexpr int kResetWaitDialog = 113;
inline constexpr int kResetWaitSeconds = 1075;  // read-only, "%02d"

ui::DialogTemplate terminalTemplate();
ui::DialogTemplate resetWaitTemplate();

}  // namespace rxq::resources
