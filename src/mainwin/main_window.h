#pragma once
// The main window procedure: start-up, menu dispatch, the module map and the mouse, the gateway's
// data-ready signal, and the closing sequence (run once, whichever way the window closes).
#include "ui/desktop.h"

namespace rxq {

struct App;

ui::MainWindowSetup mainWindowSetup();
void mainWindowProc(App& app, ui::MainWindow& window, const ui::WindowEvent& e);

}  // namespace rxq
