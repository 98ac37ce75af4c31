/*
 * Turns a COM number into a device path, with an environment variable taking precedence over the
 * numbered default.
 */
#include "platform/com_port_names.h"

#include <cstdlib>

namespace platform {

std::string comPortOverrideName(int portNumber)
{
    return "RXQ5300_COM" + std::to_string(portNumber);
}

std::string comPortDevicePath(int portNumber, bool usbConverter, const EnvLookup& env)
{
    if (env) {
        // A variable set to an empty string counts as not set.
        if (auto named = env(comPortOverrideName(portNumber)); named && !named->empty())
            return *named;
    }
    return (usbConverter ? "/dev/ttyUSB" : "/dev/ttyS") + std::to_string(portNumber - 1);
}

EnvLookup processEnvironment()
{
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not guarantee, hence the
        // copy.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
}

}  // namespace platform
