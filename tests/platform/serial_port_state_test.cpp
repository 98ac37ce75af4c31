// The port is left as it was found: terminal settings, low latency, the USB latency timer and the
// kernel's RS-485 mode, on close and at a fatal signal. Ptys stand in for the device; a recording
// ioctl shows the calls a pty cannot take.
#include <gtest/gtest.h>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/posix_serial.h"
#include "support/pty_pair.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A terminal setting nobody would choose for the bus: cooked, echoing, 1200 baud, 7E2.
termios oddSettings(int fd)
{
    termios tio {};
    ::tcgetattr(fd, &tio);
    tio.c_lflag |= ICANON | ECHO;
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
    ::cfsetispeed(&tio, B1200);
    ::cfsetospeed(&tio, B1200);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcgetattr(fd, &tio);
    return tio;
}

void expectSameTerminal(int fd, const termios& before)
{
    termios after {};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
}

TEST(PortLeftAsFound, TerminalSettingsComeBackAtClose)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    const termios before = oddSettings(pty.slave);
    RealClock clock;
    PosixSerialPorts ports{clock};
    SerialOpenResult opened = ports.open(pty.path);
    ASSERT_TRUE(opened.device) << opened.message;
    ASSERT_TRUE(opened.device->configure(9600));
    termios during {};
    ::tcgetattr(pty.slave, &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);  // raw while the program has it
    opened.device.reset();
    expectSameTerminal(pty.slave, before);
}

TEST(PortLeftAsFound, ASignalThatEndsTheProcessRestoresThePortFirst)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    const termios before = oddSettings(pty.slave);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RealClock clock;
        PosixSerialPorts ports{clock};
        SerialOpenResult opened = ports.open(pty.path);
        if (!opened.device || !opened.device->configure(9600))
            ::_exit(10);
        restoreSerialPortsOnSignal();
        std::raise(SIGTERM);
        ::_exit(11);  // not reached: the signal ends the process as it would have
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expectSameTerminal(pty.slave, before);
}

// A pty has no serial_struct and no RS-485 mode: the refusal is one line with the ioctl's error,
// and nothing else changes.
TEST(KernelRs485, APtyRefusesItNamingTheIoctlsError)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    RealClock clock;
    PosixSerialPorts ports{clock};
    SerialOpenResult opened = ports.open(pty.path);
    ASSERT_TRUE(opened.device);
    ASSERT_TRUE(opened.device->configure(9600));
    const std::string refused = opened.device->setKernelRs485(true);
    EXPECT_EQ(refused, pty.path + ": the kernel's RS-485 mode was refused (TIOCSRS485: " + std::strerror(ENOTTY) + ")");
    EXPECT_FALSE(opened.device->kernelRs485());
    EXPECT_EQ(opened.device->latencyNote(), "low latency not available");
}

// A driver as a real UART's: a serial_struct and an RS-485 mode, both recorded.
struct RecordedCall {
    unsigned long request;
    int flags;  // serial_struct or serial_rs485 flags passed
};

struct FakeDriver {
    serial_struct serial{};
    serial_rs485 rs485{};
    bool keepsRtsOnSend = true;
    std::vector<RecordedCall> calls;

    SerialIoctl ioctl()
    {
        return [this](int, unsigned long request, void* arg) {
            switch (request) {
            case TIOCGSERIAL: *static_cast<serial_struct*>(arg) = serial; return 0;
            case TIOCSSERIAL:
                serial = *static_cast<serial_struct*>(arg);
                calls.push_back({request, serial.flags});
                return 0;
            case TIOCGRS485: *static_cast<serial_rs485*>(arg) = rs485; return 0;
            case TIOCSRS485:
                rs485 = *static_cast<serial_rs485*>(arg);
                calls.push_back({request, static_cast<int>(rs485.flags)});
                if (!keepsRtsOnSend)
                    rs485.flags &= ~SER_RS485_RTS_ON_SEND;
                return 0;
            default: errno = ENOTTY; return -1;
            }
        };
    }
};

TEST(KernelRs485, OnWithRtsOnSendAndLowLatencyThenBothBackAsFound)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    FakeDriver driver;
    driver.serial.flags = ASYNC_SKIP_TEST;
    driver.rs485.flags = SER_RS485_RTS_AFTER_SEND;  // as found: off, with another program's choice
    RealClock clock;
    PosixSerialPorts ports{clock, driver.ioctl()};
    SerialOpenResult opened = ports.open(pty.path);
    ASSERT_TRUE(opened.device);
    EXPECT_EQ(driver.serial.flags, ASYNC_SKIP_TEST | ASYNC_LOW_LATENCY);
    EXPECT_EQ(opened.device->latencyNote(), "low latency on");
    EXPECT_EQ(opened.device->setKernelRs485(true), "");
    EXPECT_TRUE(opened.device->kernelRs485());
    EXPECT_EQ(driver.rs485.flags, static_cast<unsigned>(SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND));
    EXPECT_EQ(driver.rs485.delay_rts_before_send, 0u);
    EXPECT_EQ(driver.rs485.delay_rts_after_send, 0u);
    opened.device.reset();
    EXPECT_EQ(driver.serial.flags, ASYNC_SKIP_TEST);
    EXPECT_EQ(driver.rs485.flags, static_cast<unsigned>(SER_RS485_RTS_AFTER_SEND));
}

TEST(KernelRs485, ADriverThatDropsRtsOnSendIsRefusedAndPutBack)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    FakeDriver driver;
    driver.keepsRtsOnSend = false;
    RealClock clock;
    PosixSerialPorts ports{clock, driver.ioctl()};
    SerialOpenResult opened = ports.open(pty.path);
    ASSERT_TRUE(opened.device);
    EXPECT_EQ(opened.device->setKernelRs485(true),
              pty.path + ": the kernel's RS-485 mode was refused (the driver does not keep RTS on send)");
    EXPECT_FALSE(opened.device->kernelRs485());
    EXPECT_EQ(driver.rs485.flags, 0u);
    const size_t before = driver.calls.size();
    opened.device.reset();
    for (size_t i = before; i < driver.calls.size(); ++i)
        EXPECT_NE(driver.calls[i].request, static_cast<unsigned long>(TIOCSRS485)) << "restored twice";
}

// The USB latency timer of a fixture sysfs: lowered to 1 ms while open, back to 16 at close.
TEST(LatencyTimer, LoweredWhileOpenAndRestored)
{
    support::PtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    const fs::path sys = fs::path(::testing::TempDir()) / ("rxq-sys-" + std::to_string(::getpid()));
    const fs::path device = sys / "class/tty" / fs::canonical(pty.path).filename() / "device";
    fs::create_directories(device);
    const fs::path timer = device / "latency_timer";
    std::ofstream(timer) << "16\n";
    auto timerValue = [&] { return readLatencyTimer(timer.string()); };

    RealClock clock;
    PosixSerialPorts ports{clock, systemSerialIoctl(), SerialRoots{sys.string(), "/dev", "/proc"}};
    SerialOpenResult opened = ports.open(pty.path);
    ASSERT_TRUE(opened.device);
    EXPECT_EQ(timerValue(), 1);
    EXPECT_EQ(opened.device->latencyNote(), "low latency not available, USB latency timer 1 ms (was 16)");
    opened.device.reset();
    EXPECT_EQ(timerValue(), 16);

    fs::permissions(timer, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::access(timer.c_str(), W_OK) != 0) {  // root writes anyway
        opened = ports.open(pty.path);
        ASSERT_TRUE(opened.device);
        EXPECT_EQ(opened.device->latencyNote(),
                  "low latency not available, USB latency timer 16 ms (not writable here; see README for a udev rule)");
    }
    fs::remove_all(sys);
}

}  // namespace
}  // namespace platform
