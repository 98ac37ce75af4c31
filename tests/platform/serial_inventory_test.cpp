/*
 * Checks the serial port listing against a fake sysfs, dev and proc tree, and the busy check
 * against the real /proc. The listing test builds its tree in a temporary directory, passes the
 * roots and a fake database lookup to listSerialPorts, compares the rows in order and then looks
 * ports up in the same result. The other tests cover the database key made from USB ids, missing
 * trees, and a pty whose path turns busy and free again as a port is opened and dropped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/posix_serial.h"
#include "platform/serial_inventory.h"
#include "support/pty_pair.h"
#include "support/serial_sysfs_fixture.h"

namespace platform {
namespace {

// The process id keeps runs at the same time from changing each other's tree.
std::string fixtureRoot()
{
    return ::testing::TempDir() + "rxq-serial-" + std::to_string(::getpid());
}

TEST(SerialInventory, ByIdNamesFirstThenEachKindInNumberOrderWithWhatSysfsSays)
{
    support::SerialSysfsFixture tree(fixtureRoot());
    // Two ways to be busy: ttyACM0 is held open, ttyS0 has a lock.
    tree.holdOpen("ttyACM0");
    tree.lock("ttyS0");
    // The CH340 at ttyUSB10 carries no maker string: the hardware database names it.
    const auto names = [](std::string_view vendor, std::string_view product) {
        // Other ids answer "wrong", so a row whose sysfs strings gave way to the database would
        // show it. The CH340 takes its maker from here but keeps "USB Serial" as its product.
        return vendor == "1a86" && product == "7523" ? UsbNames{"QinHeng Electronics", "CH340 serial converter"}
                                                     : UsbNames{"wrong", "wrong"};
    };
    const auto ports = listSerialPorts(tree.roots(), names);
    const std::string dev = tree.dev();
    struct Row {
        std::string name, device, driver, maker, product, usbId;
        std::optional<int> latency;
        bool busy;
    };
    // ttyUSB2 stands before ttyUSB10 because numbers are compared; plain text order would put 10
    // first.
    const Row expected[] = {
        {dev + "/serial/by-id/usb-Arduino__www.arduino.cc__Uno_7573-if00", dev + "/ttyACM0", "cdc_acm",
         "Arduino (www.arduino.cc)", "Uno", "2341:0043", std::nullopt, true},
        {dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0", dev + "/ttyUSB0", "ftdi_sio", "FTDI",
         "FT232R USB UART", "0403:6001", 16, false},
        {dev + "/ttyUSB2", dev + "/ttyUSB2", "cp210x", "Silicon Labs", "CP2102 USB to UART Bridge Controller",
         "10c4:ea60", std::nullopt, false},
        {dev + "/ttyUSB10", dev + "/ttyUSB10", "ch341", "QinHeng Electronics", "USB Serial", "1a86:7523",
         std::nullopt, false},
        {dev + "/ttyS0", dev + "/ttyS0", "serial", "", "", "", std::nullopt, true},  // ttyS1 has no UART
        {dev + "/ttyAMA0", dev + "/ttyAMA0", "uart-pl011", "", "", "", std::nullopt, false},
    };
    ASSERT_EQ(ports.size(), std::size(expected));
    for (size_t i = 0; i < ports.size(); ++i) {
        const Row& e = expected[i];
        EXPECT_EQ(ports[i].name(), e.name) << i;
        EXPECT_EQ(ports[i].device, e.device) << i;
        EXPECT_EQ(ports[i].driver, e.driver) << i;
        EXPECT_EQ(ports[i].maker, e.maker) << i;
        EXPECT_EQ(ports[i].product, e.product) << i;
        EXPECT_EQ(ports[i].usbId, e.usbId) << i;
        EXPECT_EQ(ports[i].latencyTimerMs, e.latency) << i;
        EXPECT_EQ(ports[i].busy, e.busy) << i;
    }
    // The result points into ports, so it is valid no longer than that vector.
    EXPECT_EQ(findSerialPort(ports, dev + "/ttyUSB0"), &ports[1]);
    EXPECT_EQ(findSerialPort(ports, expected[1].name), &ports[1]);
    EXPECT_EQ(findSerialPort(ports, dev + "/ttyUSB7"), nullptr);
}

TEST(SerialInventory, TheHardwareDatabaseIsAskedByModalias)
{
    // The key has its hex digits in upper case, whatever the case of the ids.
    EXPECT_EQ(usbModalias("1a86", "7523"), "usb:v1A86p7523");
    EXPECT_EQ(usbModalias("1a86", "75"), "");
    EXPECT_EQ(usbModalias("1a8g", "7523"), "");
    // Ids that are not four hex digits (a damaged sysfs file) are never looked up.
    const UsbNames refused = hardwareDatabaseNames("1a86\n", "7523");
    EXPECT_EQ(refused.maker, "");
    EXPECT_EQ(refused.product, "");
}

TEST(SerialInventory, EmptyOrMissingTreesListNothing)
{
    EXPECT_TRUE(listSerialPorts({"/nonexistent/sys", "/nonexistent/dev", "/nonexistent/proc"}).empty());
}

// The real /proc: a node some process of ours holds is busy, and free once every holder closed it.
TEST(SerialInventory, ADeviceHeldOpenIsBusyByTheRealProc)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    ::close(pty.slave);
    // The open below may be given the same descriptor number, so the old value must not be kept.
    pty.slave = -1;
    EXPECT_FALSE(serialDeviceBusy(pty.path));
    RealClock clock;
    PosixSerialPorts ports{clock};
    SerialOpenResult opened = ports.open(pty.path);
    ASSERT_TRUE(opened.device);
    EXPECT_TRUE(serialDeviceBusy(pty.path));
    opened.device.reset();
    EXPECT_FALSE(serialDeviceBusy(pty.path));
}

}  // namespace
}  // namespace platform
