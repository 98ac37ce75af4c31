#pragma once
// Menu 1004 of the main window.
#include "ui/menu.h"

namespace rxq::resources {

ui::MenuTemplate mainMenu();

}  // namespace rxq::resources
