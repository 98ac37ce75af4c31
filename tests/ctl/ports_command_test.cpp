/*
 * Checks how serial devices are listed and how one is picked when the operator names none. A
 * fixture builds a device tree under a temporary root, listSerialPorts reads it, and the result is
 * rendered as a text table and as JSON. The same kind of tree is then handed to openCtlLink
 * through its options, where the error text shows which device was picked or why none was.
 * Expected strings are put together from the root, because its path differs from process to
 * process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "ctl/link_options.h"
#include "ctl/ports_command.h"
#include "integration/json_schema_check.h"
#include "support/serial_sysfs_fixture.h"

namespace rxq::ctl {
namespace {

// The process id keeps test processes running side by side out of each other's trees.
std::string fixtureRoot()
{
    return ::testing::TempDir() + "rxq-ctl-ports-" + std::to_string(::getpid());
}

TEST(PortsCommand, TableAndJsonSayWhatEachDeviceIs)
{
    support::SerialSysfsFixture tree(fixtureRoot(), 2);
    // An open handle on the node is what makes the listing report it as busy; the FTDI device
    // stays free.
    tree.holdOpen("ttyACM0");
    const auto ports = platform::listSerialPorts(tree.roots());
    const std::string d = tree.dev();
    const std::string acm = d + "/serial/by-id/usb-Arduino__www.arduino.cc__Uno_7573-if00";
    const std::string ftdi = d + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0";
    // The Arduino name is the longer one, 42 characters against 41 after the common path, so the
    // pad is one space. Should the fixture's names change so that the FTDI one is longer, this
    // unsigned subtraction would wrap.
    const std::string pad(acm.size() - ftdi.size(), ' ');
    // The 8 is the length of "/ttyACM0", so the heading is padded to the width of the full kernel
    // path.
    const std::string kernelPad(d.size() + 8 - std::string("kernel").size(), ' ');
    EXPECT_EQ(portsTable(ports),
              "device" + std::string(acm.size() - 6 + 2, ' ') + "kernel" + kernelPad + "  driver    maker" +
                  std::string(24 - 5 + 2, ' ') + "product          latency  state\n" +  //
                  acm + "  " + d + "/ttyACM0  cdc_acm   Arduino (www.arduino.cc)  Uno              -        busy\n" +
                  ftdi + pad + "  " + d + "/ttyUSB0  ftdi_sio  FTDI" + std::string(24 - 4 + 2, ' ') +
                  "FT232R USB UART  16 ms    free\n");
    const nlohmann::json json = portsJson(ports);
    ASSERT_EQ(json.size(), 2u);
    // The whole object is compared, so a key added to or dropped from the JSON fails here as well
    // as a changed value.
    EXPECT_EQ(json[1], (nlohmann::json{{"name", ftdi},
                                       {"byId", ftdi},
                                       {"device", d + "/ttyUSB0"},
                                       {"driver", "ftdi_sio"},
                                       {"maker", "FTDI"},
                                       {"product", "FT232R USB UART"},
                                       {"usbId", "0403:6001"},
                                       {"latencyTimerMs", 16},
                                       {"busy", false}}));
    // A device without a latency timer keeps the key with a null value, where the table shows a
    // dash.
    EXPECT_TRUE(json[0]["latencyTimerMs"].is_null());
    EXPECT_TRUE(json[0]["busy"].get<bool>());
    // The second tree gets its own root because the first is still in use. It is built with the
    // fixture's default set of devices, and that listing is held against the "ports" schema.
    support::SerialSysfsFixture whole(fixtureRoot() + "-whole");
    EXPECT_TRUE(matchesSchema(portsJson(platform::listSerialPorts(whole.roots())).dump(2), "ports"));
}

// No --port or --device: the one adapter present is used; none or several, and the operator is
// told what would have been opened.
TEST(PortsCommand, WithoutADeviceNamedOnlyTheOneAdapterPresentIsUsed)
{
    struct Case {
        int adapters;
        std::string error;  // after the root is put in
    };
    const std::string root = fixtureRoot();
    const std::string ftdi = root + "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0";
    const std::string acm = root + "/dev/serial/by-id/usb-Arduino__www.arduino.cc__Uno_7573-if00";
    // One adapter means the FTDI device alone; two adds the Arduino. With two present the message
    // gives both names, so the operator can copy one into the next command.
    const Case cases[] = {
        // The fixture's nodes are plain files: opening the one chosen fails, naming it.
        {1, ftdi + ": not a serial device"},
        {2, "no device named (--port, --device or --gateway): it would open /dev/ttyS0 (COM1); serial devices "
            "present: " + acm + " " + ftdi + " (rxqctl ports tells them apart)"},
    };
    for (const Case& c : cases) {
        support::SerialSysfsFixture tree(root, c.adapters);
        CtlOptions options;
        options.serialRoots = tree.roots();
        CtlLink link;
        std::string error;
        // Both cases fail to open, so the return value does not tell them apart; the error text
        // does.
        EXPECT_FALSE(openCtlLink(options, link, error));
        EXPECT_EQ(error, c.error) << c.adapters;
    }
    std::string error;
    // The empty list is passed in directly, without a tree. The result is an empty name, and the
    // default device appears only in the message: it is not used as a fallback.
    EXPECT_EQ(onlySerialDevice({}, "/dev/ttyUSB0", error), "");
    EXPECT_EQ(error, "no device named (--port, --device or --gateway): it would open /dev/ttyUSB0 (COM1), and no "
                     "serial device is present");
}

}  // namespace
}  // namespace rxq::ctl
