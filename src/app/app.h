#pragma once
// The program's records in one place, with the platform objects they run on. main() builds one
// over the real platform; tests build theirs over fakes.
#include <optional>
#include <string>

#include "connection/gateway_select_dialog.h"
#include "connection/gateway_table.h"
#include "io/io_context.h"
#include "link/link_state.h"
#include "mainwin/module_map.h"
#include "modules/module_table.h"
#include "platform/clock.h"
#include "platform/com_port_names.h"
#include "platform/serial_device.h"
#include "platform/tcp.h"
#include "platform/udp.h"
#include "realtime/curve_settings.h"
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

struct AppPlatform {
    platform::Clock& clock;
    platform::SerialPorts& ports;
    platform::TcpNet& tcp;
    platform::UdpNet& udp;
    platform::EnvLookup env{};      // COM<n> overrides (RXQ5300_COM<n>)
    std::string currentDirectory;  // recorded as the start directory when the window is created
};

struct App {
    App(ui::Desktop& desktop, AppPlatform platform);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    ui::Desktop& desktop;
    AppPlatform platform;

    LinkSettings settings;
    LinkState state;
    ModuleTable modules;
    GatewayTable gateways;
    SensorTables units;  // kind, ITU and channel tables of the current module
    CurveSettings curves;
    RealTimeView realtime;
    IoState io;          // what the IO dialogs keep between openings

    LinkContext link;
    GatewayDialogContext gatewayDialogs;

    // Main window state.
    bool realTimeMode = false;
    bool started = false;  // creation passed the screen check and loaded the settings
    bool closed = false;   // the closing sequence has run
    std::optional<MapIcons> icons;
};

// The part of the records the IO dialogs work on.
inline IoContext ioContext(App& app) { return {app.desktop, app.link, app.modules, app.units, app.io}; }

// Creates the main window on `application` and runs it until it closes; the exit code.
int runProgram(App& app, ui::Application& application);

}  // namespace rxq
