/*
 * Declares the options that describe the serial link and opens the link from them. Parsing fills
 * CtlOptions and notes whether a device was named; openCtlLink later turns that into link
 * settings, a device path and an environment lookup. The traffic log and timing come first, so
 * that they are in place when the port is opened. A function that fails returns false with its
 * reason in the error string.
 */
#include "ctl/link_options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ctl/ports_command.h"
#include "link/serial_port.h"
#include "platform/com_port_names.h"

namespace rxq::ctl {
namespace {

// "COM3", "com3" or "3" to 3; 0 when it is none of COM1..COM8.
int comPortNumber(std::string text)
{
    // The parameter is unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    if (text.rfind("COM", 0) == 0)
        text.erase(0, 3);
    // Exactly one digit may remain: "com3" leaves "3" and gives 3, while "COM10" leaves two
    // characters and "COM9" is out of range, so both give 0.
    if (text.size() != 1 || text[0] < '1' || text[0] > '8')
        return 0;
    return text[0] - '0';
}

ConverterKind converterKindOf(const std::string& name)
{
    if (name == "usb")
        return ConverterKind::UsbTo485;
    if (name == "com")
        return ConverterKind::ComTo485;
    if (name == "plm")
        return ConverterKind::Rs232ToPlm;
    // The parser admits only four names, so what reaches this line is "rs232".
    return ConverterKind::Rs232To485;
}

}  // namespace

// An unset shell variable in quotes arrives as an empty argument; this check names that likely
// cause. Placed before an option's other checks, it gives its message first.
CLI::Validator nonEmptyValue()
{
    return CLI::Validator(
        [](const std::string& value) {
            return value.empty() ? std::string("empty value (an unset variable?); give one or leave the option out")
                                 : std::string();
        },
        "", "NONEMPTY");
}

void addLinkOptions(CLI::App& command, CtlOptions& options)
{
    // The options have defaults, so their values cannot tell whether the user gave them; these
    // callbacks record it. They hold options by reference, which must therefore outlive the parse.
    auto serialGiven = [&options](const std::string&) { options.serialGiven = true; };
    auto deviceNamed = [&options](const std::string&) {
        options.serialGiven = true;
        options.deviceNamed = true;
    };
    auto* port = command.add_option("--port", options.port, "COM1..COM8 (RXQ5300_COM<n> names another device)")
                     ->check(nonEmptyValue())
                     ->check([](const std::string& value) {
                         return comPortNumber(value) ? std::string() : std::string("expected COM1..COM8");
                     })
                     ->each(deviceNamed)
                     ->capture_default_str();
    command.add_option("--device", options.device,
                       "serial device path, instead of --port (a /dev/serial/by-id name stays the same adapter "
                       "whatever the order of plugging; rxqctl ports lists them)")
        ->check(nonEmptyValue())
        ->each(deviceNamed)
        ->excludes(port);
    command.add_option("--baud", options.baud, "bus baud rate")
        ->check(nonEmptyValue())
        ->check(CLI::IsMember({2400, 4800, 9600, 19200, 38400}))
        ->capture_default_str();
    command.add_option("--converter", options.converter, "converter kind")
        ->check(nonEmptyValue())
        ->check(CLI::IsMember({"rs232", "usb", "com", "plm"}))
        ->each(serialGiven)
        ->capture_default_str();
    command.add_flag("--rs485", options.rs485,
                     "the kernel's RS-485 mode: the adapter's driver switches the transceiver (RTS on send) "
                     "instead of the program; a device that refuses it is not opened");
    command.add_option("--traffic-log", options.trafficLog,
                       "append one line per frame sent or received (time, direction, link, result, elapsed ms, hex, "
                       "text; tab-separated) to this file, - for standard error");
    command.add_flag("--prescribed-timing", options.prescribedTiming,
                     "wait every prescribed wait out in full, as the application does by default; without it an "
                     "exchange ends as soon as its reply is complete (a silent module costs the same either way)");
}

// Both shortcuts are switched together: on by default, off with --prescribed-timing.
void applyCtlTiming(const CtlOptions& options, LinkState& state)
{
    state.replyEndRule = !options.prescribedTiming;
    state.skipIdlePauses = !options.prescribedTiming;
}

bool openCtlTrafficLog(const CtlOptions& options, CtlLink& ctl, std::string& error)
{
    // A log that is already open is kept, so calling this again before openCtlLink does no harm.
    if (options.trafficLog.empty() || ctl.traffic)
        return true;
    ctl.traffic = TrafficLog::open(options.trafficLog, error);
    // The link only borrows the log; ctl.traffic owns it and must live as long as the link uses
    // it. After a failed open both are null.
    ctl.link.traffic = ctl.traffic.get();
    return ctl.traffic != nullptr;
}

bool openCtlLink(const CtlOptions& options, CtlLink& ctl, std::string& error)
{
    if (!openCtlTrafficLog(options, ctl, error))
        return false;
    applyCtlTiming(options, ctl.state);
    ctl.settings.converterKind = converterKindOf(options.converter);
    // The settings hold the rate's index in kBaudRates. This relies on --baud admitting only rates
    // from that table, as an unknown one would give the index just past its end.
    ctl.settings.baudIndex =
        static_cast<int>(std::find(kBaudRates.begin(), kBaudRates.end(), options.baud) - kBaudRates.begin());
    ctl.state.kernelRs485 = options.rs485;
    std::string device = options.device;
    // A device is looked for only when neither --port nor --device was given and the environment
    // has no non-empty override for COM1.
    if (device.empty() && !options.deviceNamed) {
        const platform::EnvLookup env = platform::processEnvironment();
        if (auto named = env(platform::comPortOverrideName(1)); !named || named->empty()) {
            const std::string wouldOpen =
                platform::comPortDevicePath(1, ctl.settings.converterKind == ConverterKind::UsbTo485, {});
            device = onlySerialDevice(platform::listSerialPorts(options.serialRoots), wouldOpen, error);
            if (device.empty())
                return false;
            // Goes to standard error so that standard output keeps only the command's result, such
            // as its JSON.
            std::fprintf(stderr, "rxqctl: no device named; using %s, the one serial device present\n", device.c_str());
        }
    }
    if (device.empty()) {
        ctl.settings.comPort = comPortNumber(options.port);
        ctl.link.env = platform::processEnvironment();
    } else {
        // A device given by path stands in for COM1, exactly as the environment override would.
        ctl.settings.comPort = 1;
        // The lambda keeps its own copy of the path, because the link uses it after this function
        // has returned. It answers for COM1's name alone and hides the rest of the environment.
        ctl.link.env = [device](std::string_view name) -> std::optional<std::string> {
            if (name == platform::comPortOverrideName(1))
                return device;
            return std::nullopt;
        };
    }
    // Must come after comPort and env are set, since the path is worked out from both.
    ctl.devicePath = platform::comPortDevicePath(
        ctl.settings.comPort, ctl.settings.converterKind == ConverterKind::UsbTo485, ctl.link.env);
    if (openSerialLink(ctl.link) != 1) {
        error = ctl.state.lastOpenError;
        return false;
    }
    return true;
}

}  // namespace rxq::ctl
