#pragma once
// The main window's title and menu rules; the fault warning it shares with the module dialogs.
#include <string>

#include "link/link_state.h"
#include "modules/fault_warning.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr const char* kWindowTitle = "RXQ5300 WIN9x/XP  V2.89  2010.09.03";
inline constexpr int kMinScreenWidth = 800;
inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;

// The title: the class string, and with a link open the port (or the gateway) and the bus baud rate.
std::string windowTitle(const LinkSettings& settings, bool linkOpen);

// Without a link only 100 and 108 act; with one, 101 to 107 and 109 to 111 are enabled too (100
// and 108 are left as they are). The menu bar is redrawn.
void applyMenuRules(ui::MainWindow& window, bool linkOpen);

}  // namespace rxq
