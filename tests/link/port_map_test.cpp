/*
 * Checks how COM numbers are tied to device paths and how that mapping is kept. The text form is
 * tested on its own with formatPortMap and parsePortMap, then the choice made by serialDevicePath,
 * then the file in a scratch directory. Both PortMap::devices and LinkState::mappedDevices hold
 * COM<n> at index n - 1, with an empty string where nothing is mapped.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/port_map.h"
#include "link/settings_file.h"
#include "link_fixture.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

const std::string kFtdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0";

TEST(PortMap, ParsesWhatItWritesAndRefusesWhatIsNotOurs)
{
    PortMap map;
    map.devices[2] = kFtdi;
    map.kernelRs485 = true;
    const std::string text = formatPortMap(map);
    EXPECT_EQ(text, "COM3 " + kFtdi + "\nrs485 on\n");
    const auto back = parsePortMap(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->devices, map.devices);
    EXPECT_TRUE(back->kernelRs485);

    struct Case {
        std::string text;
        bool ours;
        std::string com1;
    };
    // Stray lines are passed over, but a COM1 line with an unusable path makes parsePortMap refuse
    // the whole text. Size alone refuses too, as with the 9000 line ends.
    const Case cases[] = {
        {"", true, ""},
        {"COM1 /dev/ttyACM0\r\nrs485 off\r\n", true, "/dev/ttyACM0"},
        {"COM9 /dev/ttyACM0\nCOM0 /dev/x\ncomment\n", true, ""},  // not a COM number: ignored
        {"COM1 ttyACM0\n", false, ""},                            // no absolute path
        {"COM1 /dev/tty ACM0\n", false, ""},                      // a space or control in the name
        {std::string("COM1 /dev/tty\x01\n"), false, ""},
        {"COM1 /" + std::string(2000, 'x') + "\n", false, ""},
        {std::string(9000, '\n'), false, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = parsePortMap(c.text);
        EXPECT_EQ(parsed.has_value(), c.ours) << c.text.substr(0, 40);
        if (parsed) {
            EXPECT_EQ(parsed->devices[0], c.com1) << c.text.substr(0, 40);
        }
    }
}

// RXQ5300_COM<n> wins over a mapping, which wins over the usual device.
TEST(PortMap, TheEnvironmentWinsThenTheMapThenTheUsualDevice)
{
    testing::FakeLink f;  // RXQ5300_COM1 names /fake/com1
    f.state.mappedDevices[0] = kFtdi;
    f.state.mappedDevices[1] = kFtdi;
    f.settings.converterKind = ConverterKind::UsbTo485;
    EXPECT_EQ(serialDevicePath(f.link, 1), testing::kFakeCom1);
    EXPECT_EQ(serialDevicePath(f.link, 2), kFtdi);
    // COM3 has neither a variable nor a mapping, so the converter kind picks the device family,
    // and the number is 3 - 1 = 2.
    EXPECT_EQ(serialDevicePath(f.link, 3), "/dev/ttyUSB2");
    f.settings.converterKind = ConverterKind::Rs232To485;
    EXPECT_EQ(serialDevicePath(f.link, 3), "/dev/ttyS2");
}

TEST(PortMap, RemembersBesideTheSettingsAndLeavesThe12BytesAlone)
{
    // The process id keeps parallel runs apart. A failed ASSERT returns before the cleanup at the
    // end, so leftovers are removed here as well.
    const fs::path dir = fs::temp_directory_path() / ("rxq-portmap-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    LinkState state;
    state.startDirectory = dir.string();
    LinkSettings settings;
    settings.comPort = 3;
    ASSERT_EQ(saveLinkSettings(settings, state, {}), 0);
    state.mappedDevices[2] = kFtdi;
    state.kernelRs485 = true;
    ASSERT_TRUE(savePortMap(state));
    EXPECT_EQ(fs::file_size(dir / "rxqcfg.cfg"), 12u);
    EXPECT_FALSE(fs::exists(dir / "rxqports.cfg.tmp"));

    LinkState next;
    next.startDirectory = dir.string();
    LinkSettings loaded;
    EXPECT_EQ(loadLinkSettingsAtStart(loaded, next, {}), 0);
    EXPECT_EQ(next.mappedDevices[2], kFtdi);
    EXPECT_TRUE(next.kernelRs485);

    // The temporary stream closes at the end of this statement, so loadPortMap reads the full
    // text. The bad path also voids the good rs485 line, and the values loaded before are cleared.
    std::ofstream(dir / "rxqports.cfg") << "COM3 not-a-path\nrs485 on\n";
    loadPortMap(next);
    EXPECT_EQ(next.mappedDevices[2], "");
    EXPECT_FALSE(next.kernelRs485);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
