#pragma once
// The link options every rxqctl subcommand that talks to the bus shares, and the link they open.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "link/link_state.h"
#include "link/traffic_log.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/serial_inventory.h"

namespace rxq::ctl {

struct CtlOptions {
    std::string port = "COM1";  // COM1..COM8, mapped like the settings dialog maps them
    std::string device;         // a device path instead of a COM port
    int baud = 9600;
    std::string converter = "rs232";  // rs232 | usb | com | plm
    std::string gateway;              // --gateway given before the subcommand
    bool serialGiven = false;         // --port, --device or --converter given, on either side
    std::string trafficLog;           // empty: no traffic log; "-": standard error
    bool prescribedTiming = false;    // wait out every prescribed wait instead of ending at the reply
    bool deviceNamed = false;         // --port or --device given, on either side
    bool rs485 = false;               // the kernel's RS-485 mode (TIOCSRS485, RTS on send)
    platform::SerialRoots serialRoots;  // where the devices present are looked up (tests: a fixture)
};

// Adds --port, --device, --baud, --converter, --traffic-log and --prescribed-timing to a subcommand, or to rxqctl itself
// so they may come before the subcommand. A value given empty (an unset variable) is refused as a
// usage error.
void addLinkOptions(CLI::App& command, CtlOptions& options);

// Refuses an empty value, naming the option (CLI11 prefixes it).
CLI::Validator nonEmptyValue();

// A serial link of the command line: the real clock and POSIX devices.
struct CtlLink {
    platform::RealClock clock;
    platform::PosixSerialPorts ports{clock};
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    std::string devicePath;
    std::unique_ptr<TrafficLog> traffic;
};

// Opens the traffic log the options ask for (if any) and hands it to the link. false with one
// operator line in error when it cannot be opened.
bool openCtlTrafficLog(const CtlOptions& options, CtlLink& link, std::string& error);

// The timing the options ask for: the end rule unless --prescribed-timing was given.
void applyCtlTiming(const CtlOptions& options, LinkState& state);

// Opens the serial link the options describe. false with one operator line in error on failure.
// Without --port, --device or RXQ5300_COM1 it opens the one serial device present (saying so on
// standard error) and refuses, naming what it would open, when there are none or several.
bool openCtlLink(const CtlOptions& options, CtlLink& link, std::string& error);

}  // namespace rxq::ctl
