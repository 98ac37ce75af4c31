#pragma once
// The countdown dialogs (170 after a work mode change, 113 after a reset): the seconds left shown
// as "%02d", a beep each second on timer 1, the end when it reaches 0 or at the close box.
#include <string>

#include "ui/desktop.h"

namespace rxq {

inline constexpr int kCountdownTimer = 1;
inline constexpr int kCountdownPeriodMs = 1000;

std::string countdownText(int seconds);

// Runs the dialog; 1 in every case.
int runCountdownDialog(ui::Desktop& desktop, const ui::DialogTemplate& dialog, int secondsControl, int seconds);

}  // namespace rxq
