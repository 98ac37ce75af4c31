/*
 * Wires the program's records to the platform objects and routes window events to mainWindowProc.
 */
#include "app/app.h"

#include "mainwin/main_window.h"

namespace rxq {

// link and gatewayDialogs are built from members declared earlier in App, so that order must hold.
App::App(ui::Desktop& d, AppPlatform p)
    : desktop(d),
      platform(std::move(p)),
      link{settings, state, platform.clock, platform.ports, &platform.tcp, {}, platform.env},
      gatewayDialogs{desktop, platform.clock, platform.udp, gateways, settings, state}
{
}

int runProgram(App& app, ui::Application& application)
{
    return application.run(mainWindowSetup(),
                           [&app](ui::MainWindow& window, const ui::WindowEvent& e) { mainWindowProc(app, window, e); });
}

}  // namespace rxq
