// The communication dialog with a technician's adapter: each COM button shows its device, the port
// map chooses one of the devices present by its by-id name, the kernel's RS-485 mode is remembered,
// and a mapped adapter that is not plugged in is named when the link opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "connection/comm_dialog.h"
#include "connection/gateway_table.h"
#include "connection/port_map_dialog.h"
#include "link/port_map.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_udp.h"
#include "resources/comm_dialog_1008.h"
#include "resources/port_map_dialog_1013.h"
#include "support/sim_far_end.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;
namespace res = resources;
using ui::testing::ScriptedDialog;

// With the leading "usb-" and the "-if00-port0" tail taken off, 26 characters are left, too many
// for the label beside a button, so this name also exercises the cut.
const std::string kFtdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0";
// This name is not added to the rig's ports, and that is what makes it an adapter that is not
// plugged in.
const std::string kGone = "/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0";

// Members are initialised in the order they are declared, before the constructor body runs. The
// clock and the simulated bus must stay above the serial lines that use them, and settings, state
// and ports above the two contexts built from them.
struct AdapterRig {
    AdapterRig()
    {
        // A directory left by an earlier process with the same pid could hold an old rxqports.cfg,
        // so it goes before the dialog can read it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.startDirectory = dir.string();
        ports.add("/fake/com1", line);
        ports.add(kFtdi, adapter);
        adapter.offerKernelRs485(true);
        // One variable is answered here and the rest are reported as unset, so the environment of
        // the machine running the test has no say. COM1 becomes /fake/com1, while COM3 keeps its
        // default /dev/ttyS2.
        link.env = [](std::string_view name) -> std::optional<std::string> {
            if (name == "RXQ5300_COM1")
                return std::string("/fake/com1");
            return std::nullopt;
        };
    }
    ~AdapterRig() { fs::remove_all(dir); }
    int run() { return runCommDialog(gateway, link); }
    std::string mapFile() const
    {
        // A file that was not written gives an empty string, because the iterator of a stream that
        // failed to open is already at its end. The comparison in the test then fails with a
        // readable message.
        std::ifstream in(dir / "rxqports.cfg");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir = fs::temp_directory_path() / ("rxq-portmap-dialog-" + std::to_string(::getpid()));
    std::unique_ptr<support::SimulatedBus> sim = support::simulatedBus("demo");
    platform::VirtualClock clock;
    platform::FakeSerialLine line{clock, &sim->farEnd, false};
    platform::FakeSerialLine adapter{clock, &sim->farEnd, false};
    platform::FakeSerialPorts ports;
    platform::FakeUdpNet udp{clock};
    ui::testing::ScriptedDesktop desktop{clock};
    LinkSettings settings;
    LinkState state;
    GatewayTable gateways;
    // Both contexts work on the rig's own settings and state, so a test can change those before
    // run() and read the outcome from them afterwards.
    LinkContext link{settings, state, clock, ports};
    GatewayDialogContext gateway{desktop, clock, udp, gateways, settings, state};
};

TEST(PortMapDialog, MapsTheChosenComToAnAdapterByItsByIdNameAndOpensIt)
{
    AdapterRig rig;
    // The chain only records the script. The clicks and the expectations inside the lambdas take
    // place later, while rig.run() has the dialog open.
    rig.desktop.inspect([](ScriptedDialog& d) {
                   EXPECT_EQ(d.text(res::kCommFirstPortDevice), "com1");  // RXQ5300_COM1
                   // Control ids count COM ports from zero, so COM3 is the first id plus 2, and
                   // its default device ttyS2 carries the same 2.
                   EXPECT_EQ(d.text(res::kCommFirstPortDevice + 2), "ttyS2");
                   EXPECT_FALSE(d.isChecked(res::kCommKernelRs485));
               })
        .click(res::kCommFirstPort + 2)
        .click(res::kCommMapPort)
        .in(res::kCommDialog)
        .inspect([](ScriptedDialog& d) {
            EXPECT_EQ(d.text(res::kPortMapHeading), "COM3 打开的设备:");
            EXPECT_EQ(d.lines(res::kPortMapList),
                      (std::vector<std::string>{"缺省设备: /dev/ttyS2", "/fake/com1", kFtdi}));
            // Nothing is mapped to COM3 yet, so the default line is the selected one.
            EXPECT_EQ(d.listSelection(res::kPortMapList), 0);
        })
        .chooseLine(res::kPortMapList, 2)
        .click(res::kPortMapTake)
        .inspect([](ScriptedDialog& d) {
            // The label keeps 18 characters and adds "..", 20 in all. Two adapters of one model
            // can look alike when cut, so the tool tip has the full by-id name.
            EXPECT_EQ(d.text(res::kCommFirstPortDevice + 2), "FTDI_FT232R_USB_UA..");
            EXPECT_EQ(d.toolTip(res::kCommFirstPort + 2), kFtdi);
        })
        .click(res::kCommKernelRs485)
        .click(res::kCommOpen);
    EXPECT_EQ(rig.run(), kCommEndedByOpen);
    // Exactly one open is expected: neither the default /dev/ttyS2 nor COM1's device may be tried
    // on the way.
    EXPECT_EQ(rig.ports.opened(), (std::vector<std::string>{kFtdi}));
    EXPECT_TRUE(rig.adapter.kernelRs485());
    // Only the mapping made in the dialog is written. COM1's device came from the environment and
    // gets no line.
    EXPECT_EQ(rig.mapFile(), "COM3 " + kFtdi + "\nrs485 on\n");
}

TEST(PortMapDialog, AMappedAdapterThatIsGoneIsNamedAndShownAsSuch)
{
    AdapterRig rig;
    rig.settings.comPort = 4;
    // The array counts from zero while comPort counts from one, so COM4 is entry 3.
    rig.state.mappedDevices[3] = kGone;
    // The failed open leaves the dialog up, which is why the script can go on to the port map
    // after the message.
    rig.desktop.click(res::kCommOpen)
        .expectMessage("COM4 映射的设备 " + kGone + " 不在 (适配器没有插上?).", "错误提示")
        .click(res::kCommMapPort)
        .inspect([](ScriptedDialog& d) {
            const auto lines = d.lines(res::kPortMapList);
            // The default line, the two devices present and the missing one make four. The missing
            // device is still listed and selected, so the operator sees what the port is mapped
            // to.
            ASSERT_EQ(lines.size(), 4u);
            EXPECT_EQ(lines[3], kGone + " [未接上]");
            EXPECT_EQ(d.listSelection(res::kPortMapList), 3);
        })
        .chooseLine(res::kPortMapList, 0)
        .click(res::kPortMapTake)
        .inspect([](ScriptedDialog& d) { EXPECT_EQ(d.text(res::kCommFirstPortDevice + 3), "ttyS3"); })
        .click(res::kCommExit);
    EXPECT_EQ(rig.run(), kCommEndedByExit);
    EXPECT_EQ(rig.state.mappedDevices[3], "");
    // The mapping is gone from the file although the dialog was left by Exit, so taking a line in
    // the port map does not depend on a later successful open.
    EXPECT_EQ(rig.mapFile(), "rs485 off\n");
}

TEST(PortMapDialog, ShortNamesBesideTheButtons)
{
    // The label is the last part of the path. For a by-id name the "usb-" in front and the
    // interface tail go too, and the 16 characters of Arduino_Uno_7573 are short enough to stay
    // whole.
    EXPECT_EQ(portLabel("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(portLabel("/dev/serial/by-id/usb-Arduino_Uno_7573-if00"), "Arduino_Uno_7573");
    EXPECT_EQ(portLabel("/tmp/run/com1"), "com1");
    platform::SerialPortInfo port;
    port.byId = kFtdi;
    port.maker = "FTDI";
    port.product = "FT232R USB UART";
    port.busy = true;
    EXPECT_EQ(portLine(port), kFtdi + "  (FTDI FT232R USB UART) [正被使用]");
}

}  // namespace
}  // namespace rxq
