/*
 * Checks opening, closing and writing on the serial link, from the settings down to the modem
 * lines. Most tests use FakeLink, whose fake line records the RTS and DTR levels with each write,
 * so a level held during a write can be told from the one left afterwards. The last test opens a
 * real pty through PosixSerialPorts instead. Throughout, a failed open must leave linkOpen false,
 * no serialHandle and the reason in lastOpenError.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include "link/serial_port.h"
#include "link_fixture.h"
#include "platform/posix_serial.h"
#include "support/memory_traffic_log.h"

namespace rxq {
namespace {

using testing::FakeLink;
using testing::kFakeCom1;

TEST(SerialLink, OpenConfiguresTheLineAndRefreshesTitleThenMenu)
{
    FakeLink f;
    std::vector<std::string> calls;
    f.link.hooks.updateTitle = [&] { calls.push_back("title"); };
    f.link.hooks.updateMenus = [&] { calls.push_back("menus"); };
    // A nonzero fill, so that the zero found in the last byte after the open can only have been
    // put there by the open.
    f.state.rxBuffer.fill(0x7E);
    f.settings.baudIndex = 3;

    // Called directly, because FakeLink::open would overwrite the baud index set above.
    ASSERT_EQ(openSerialLink(f.link), 1);
    EXPECT_TRUE(f.state.linkOpen);
    EXPECT_EQ(f.line.baud(), 19200);
    EXPECT_FALSE(f.line.rts());
    EXPECT_TRUE(f.line.dtr());
    EXPECT_EQ(f.state.rxBuffer[kRxBufferSize - 1], 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"title", "menus"}));

    calls.clear();
    EXPECT_EQ(closeSerialLink(f.link), 1);
    EXPECT_FALSE(f.state.linkOpen);
    EXPECT_FALSE(f.state.serialHandle);
    EXPECT_FALSE(f.ports.isOpen(kFakeCom1));
    EXPECT_EQ(calls, (std::vector<std::string>{"menus", "title"}));
}

TEST(SerialLink, FailedOpenLeavesNothingOpenAndSaysWhy)
{
    struct Case {
        const char* what;
        int comPort;
        bool busy;
        bool configureFails;
        const char* reason;
    };
    // COM2 has no variable in FakeLink, so it falls back to the usual device, /dev/ttyS1. COM9 is
    // refused by its number, and the message names no device path.
    const Case cases[] = {
        {"no such device", 2, false, false, "/dev/ttyS1: no such device"},
        {"held by another program", 1, true, false, "/fake/com1: device busy (held by another program)"},
        {"line refuses the settings", 1, false, true, "COM1: cannot be set to 9600 baud"},
        {"port outside 1..8", 9, false, false, "COM9: no such port or baud rate"},
    };
    for (const Case& c : cases) {
        FakeLink f;
        f.settings.comPort = c.comPort;
        f.line.failConfigure(c.configureFails);
        // Declared outside the if so that the other holder keeps the port until the end of this
        // pass.
        platform::SerialOpenResult other;
        if (c.busy)
            other = f.ports.open(kFakeCom1);

        EXPECT_EQ(openSerialLink(f.link), 0) << c.what;
        EXPECT_FALSE(f.state.linkOpen) << c.what;
        EXPECT_FALSE(f.state.serialHandle) << c.what;
        // After refused settings the port must have been closed again; when busy, it must still be
        // open for its first holder.
        EXPECT_EQ(f.ports.isOpen(kFakeCom1), c.busy) << c.what;
        EXPECT_EQ(f.state.lastOpenError, c.reason) << c.what;
    }
}

TEST(SerialLink, CloseWithoutAPortStillClearsAndRefreshes)
{
    FakeLink f;
    int refreshes = 0;
    f.link.hooks.updateMenus = [&] { ++refreshes; };
    // The flag is set by hand with no serialHandle behind it, so the close has no port to work on.
    f.state.linkOpen = true;
    EXPECT_EQ(closeSerialLink(f.link), 1);
    EXPECT_FALSE(f.state.linkOpen);
    EXPECT_EQ(refreshes, 1);
}

TEST(SerialPort, WriteRaisesRtsOnlyForTheWriteAndPurgesFirst)
{
    for (const int osKind : {0, kOsNt}) {
        FakeLink f;
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
        // Set after the open, so both passes open alike and differ only in the write variant that
        // writeFrame takes.
        f.state.osKind = osKind;
        f.line.inject({0, {'x', 'y'}});
        // Lets the injected bytes arrive before the write. The far end is silent, so an empty
        // input queue afterwards shows that writeFrame purged them and that nothing came in since.
        f.clock.advance(5);
        const uint8_t frame[] = {'$', '0', '1', 'M', '\r'};

        EXPECT_EQ(writeFrame(f.state, f.state.serialHandle.get(), frame, 5), 5);
        ASSERT_EQ(f.line.writes().size(), 1u);
        EXPECT_TRUE(f.line.writes()[0].rts);
        EXPECT_TRUE(f.line.writes()[0].dtr);
        EXPECT_FALSE(f.line.rts());
        EXPECT_EQ(f.line.queuedInput(), 0);
    }
}

TEST(SerialPort, ModemLineValuesOtherThanZeroAndOneDoNothing)
{
    FakeLink f;
    ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    // RTS is raised first, so that a 2 taken as "off" would show. DTR is already high from the
    // open, which does the same for the -1.
    setRts(f.state.serialHandle.get(), 1);
    setRts(f.state.serialHandle.get(), 2);
    setDtr(f.state.serialHandle.get(), -1);
    EXPECT_TRUE(f.line.rts());
    EXPECT_TRUE(f.line.dtr());
    setRts(nullptr, 1);  // no port: no effect, no crash
}

// In the kernel's RS-485 mode the driver switches the transceiver: the program's RTS steps stand
// aside for every write variant. A line that refuses the mode fails the open with its one line.
TEST(SerialLink, KernelRs485ModeLeavesRtsToTheDriverOrFailsTheOpenWhole)
{
    for (const int osKind : {0, kOsNt}) {
        FakeLink f;
        // The fake line refuses the mode unless it is offered; the second half of the test relies
        // on that refusal.
        f.line.offerKernelRs485(true);
        f.state.kernelRs485 = true;
        ASSERT_TRUE(f.open(ConverterKind::UsbTo485, 2)) << f.state.lastOpenError;
        EXPECT_TRUE(f.line.kernelRs485());
        f.state.osKind = osKind;
        const uint8_t frame[] = {'$', '0', '1', 'M', '\r'};
        EXPECT_EQ(writeFrame(f.state, f.state.serialHandle.get(), frame, 5), 5);
        ASSERT_EQ(f.line.writes().size(), 1u);
        // The same write without the kernel mode records RTS high at this point.
        EXPECT_FALSE(f.line.writes()[0].rts);
        EXPECT_FALSE(f.line.rts());
    }
    FakeLink refused;
    refused.state.kernelRs485 = true;
    EXPECT_FALSE(refused.open(ConverterKind::UsbTo485, 2));
    EXPECT_EQ(refused.state.lastOpenError,
              "the kernel's RS-485 mode was refused (TIOCSRS485: Inappropriate ioctl for device)");
    EXPECT_FALSE(refused.state.linkOpen);
    EXPECT_FALSE(refused.state.serialHandle);
    EXPECT_FALSE(refused.ports.isOpen(kFakeCom1));
}

// A pty has no modem lines; the link must open on it all the same.
TEST(SerialLink, OpensAPtyNamedByTheEnvironment)
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    platform::RealClock clock;
    platform::PosixSerialPorts ports{clock};
    LinkSettings settings;
    settings.comPort = 4;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    const std::string path = name;
    link.env = [&](std::string_view var) -> std::optional<std::string> {
        return var == "RXQ5300_COM4" ? std::optional<std::string>(path) : std::nullopt;
    };

    support::MemoryLog log;
    // Attached before the open, because the expected line is written during openSerialLink itself.
    link.traffic = &log.log;

    EXPECT_EQ(openSerialLink(link), 1) << state.lastOpenError;
    EXPECT_TRUE(state.linkOpen);
    // The traffic log says what is in force on the port.
    EXPECT_EQ(log.lines(), (std::vector<std::vector<std::string>>{
                               {"T", "open", path, "-", "-", "", "low latency not available; RTS driven by the program"}}));
    closeSerialLink(link);
    ::close(slave);
    ::close(master);
}

}  // namespace
}  // namespace rxq
