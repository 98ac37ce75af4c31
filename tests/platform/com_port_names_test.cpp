/*
 * Maps COM port numbers to device paths: a non-empty environment override wins, and otherwise port
 * N becomes ttyS or ttyUSB number N-1.
 */
#include <gtest/gtest.h>

#include "platform/com_port_names.h"

namespace platform {
namespace {

TEST(ComPortNames, OverrideElseTheConverterKindsDevice)
{
    // The lookup is passed in, so the result does not depend on the environment the tests run in.
    const EnvLookup env = [](std::string_view name) -> std::optional<std::string> {
        if (name == "RXQ5300_COM2")
            return std::string("/dev/pts/7");
        if (name == "RXQ5300_COM3")
            return std::string();  // set but empty: no override
        return std::nullopt;
    };
    struct Case {
        int port;
        bool usb;
        const char* path;
    };
    const Case cases[] = {
        {1, false, "/dev/ttyS0"}, {1, true, "/dev/ttyUSB0"}, {8, false, "/dev/ttyS7"},
        {2, false, "/dev/pts/7"}, {2, true, "/dev/pts/7"},  {3, true, "/dev/ttyUSB2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comPortDevicePath(c.port, c.usb, env), c.path) << c.port << " usb " << c.usb;
    // A default-constructed lookup must be accepted and means no overrides.
    EXPECT_EQ(comPortDevicePath(4, false, EnvLookup{}), "/dev/ttyS3");
}

}  // namespace
}  // namespace platform
