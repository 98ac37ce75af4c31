#pragma once
// COM1..COM8 of the settings dialog as Linux device paths: RXQ5300_COM<n> names any device
// (a simulator pty, /dev/ttyACM0, a /dev/serial/by-id link); otherwise /dev/ttyUSB<n-1> for the
// USB converter and /dev/ttyS<n-1> for the other serial converters.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Looks a variable up in an environment; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

std::string comPortOverrideName(int portNumber);  // "RXQ5300_COM<n>"
std::string comPortDevicePath(int portNumber, bool usbConverter, const EnvLookup& env);

// The environment of this process; for main() to hand down, never read from inside the core.
EnvLookup processEnvironment();

}  // namespace platform
