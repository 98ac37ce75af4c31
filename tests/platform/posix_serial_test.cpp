/*
 * Exercises the real POSIX serial code over a pseudo-terminal: the program side opens the slave by
 * its path, and the test plays the peer on the master. SetUp opens and configures the device, so
 * the fixture tests start with a working line. Bytes need real time to cross, so tests wait for
 * them with a limit instead of assuming they are there. The remaining tests check the error kinds
 * and the advice given when access is refused.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/posix_serial.h"
#include "support/pty_pair.h"

namespace platform {
namespace {

// A pty pair: the program opens the slave by path as it would a serial device; the test is the peer
// on the master side.
struct Pty : support::PtyPair {
    // Collects bytes until n have come or the master has been quiet for five seconds. A short
    // result is returned as it is, so the caller's comparison fails and the test does not hang.
    std::string readMaster(size_t n) const
    {
        std::string got;
        while (got.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            char buffer[64];
            // Never reads beyond what is still missing, so later bytes stay queued for the next
            // call.
            const ssize_t done = ::read(master, buffer, std::min(sizeof buffer, n - got.size()));
            if (done <= 0)
                break;
            got.append(buffer, static_cast<size_t>(done));
        }
        return got;
    }
};

// Members are destroyed in reverse order, so the device is closed before the ports, the clock and
// the pty go. The ports object takes the clock at construction, which is why the clock comes
// first.
class PosixSerial : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.path.empty()) << "openpty failed";
        SerialOpenResult opened = ports.open(pty.path);
        ASSERT_TRUE(opened.device) << opened.message;
        // The device is the sole owner of the open port; moving it into the fixture keeps the port
        // open for the whole test.
        device = std::move(opened.device);
        ASSERT_TRUE(device->configure(9600));
    }

    Pty pty;
    RealClock clock;
    PosixSerialPorts ports{clock};
    std::unique_ptr<SerialDevice> device;
};

TEST_F(PosixSerial, RoundTripThroughThePeer)
{
    device->setRts(true);  // a pty has no modem lines: ignored, not an error
    device->setDtr(true);
    const std::string frame = "$01M\r";
    EXPECT_EQ(device->write(reinterpret_cast<const uint8_t*>(frame.data()), 5), 5);
    device->setRts(false);
    EXPECT_EQ(pty.readMaster(5), frame);

    const std::string reply = "!015583\r";
    ASSERT_EQ(::write(pty.master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    // Polls for up to 500 * 2 ms, one second, because the peer's bytes may not be queued the
    // moment its write returns.
    for (int i = 0; i < 500 && device->queuedInput() < 8; ++i)
        clock.sleepMs(2);
    EXPECT_EQ(device->queuedInput(), 8);
    uint8_t buffer[16] = {};
    EXPECT_EQ(device->read(buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, buffer + 8), reply);
}

TEST_F(PosixSerial, SilentReadReturnsNothingAfterItsTimeout)
{
    uint8_t buffer[13];
    const int64_t start = clock.nowMs();
    EXPECT_EQ(device->read(buffer, 13), 0);
    const int64_t took = clock.nowMs() - start;
    // The nominal timeout is 13 * 3 + 10 = 49 ms. The lower bound leaves a little room for
    // rounding, and the wide upper one keeps a busy machine from failing the test.
    EXPECT_GE(took, 45);
    EXPECT_LT(took, 2000);
}

TEST_F(PosixSerial, PurgeDropsQueuedInput)
{
    ASSERT_EQ(::write(pty.master, "junk", 4), 4);
    // The bytes must have arrived before the purge; otherwise they could come in after it and the
    // queue would not be empty.
    for (int i = 0; i < 500 && device->queuedInput() < 4; ++i)
        clock.sleepMs(2);
    device->purge();
    EXPECT_EQ(device->queuedInput(), 0);
}

TEST_F(PosixSerial, SecondOpenerIsRefusedUntilTheFirstCloses)
{
    SerialOpenResult second = ports.open(pty.path);
    EXPECT_FALSE(second.device);
    EXPECT_EQ(second.error, SerialOpenError::Busy);
    EXPECT_NE(second.message.find(pty.path), std::string::npos);
    // Destroying the device releases the port, after which the same path opens again.
    device.reset();
    EXPECT_TRUE(ports.open(pty.path).device);
}

// The far end going away (here the pty's master, as when rxqsim dies) is not a silent line.
TEST_F(PosixSerial, DeviceWhoseFarEndClosedReadsAndWritesAsGone)
{
    ::close(pty.master);
    // The number is dropped after the close, since the system may give it to another file.
    pty.master = -1;

    uint8_t buffer[13];
    // A vanished far end has its own result, distinct from the 0 that a silent line returns, so a
    // caller can tell the two apart.
    EXPECT_EQ(device->read(buffer, 13), kSerialDeviceGone);
    EXPECT_EQ(device->write(reinterpret_cast<const uint8_t*>("$01M\r"), 5), kSerialDeviceGone);
}

TEST(PosixSerialAccess, AdviceNamesAGroupOnlyWhenJoiningItHelps)
{
    const std::string join = " (the device belongs to group 'dialout'; add your user to it, e.g. sudo usermod -aG "
                             "dialout $USER, and log in again)";
    const std::string admin = " (ask an administrator to grant access, e.g. with a udev rule that gives the device to "
                              "a group of yours)";
    // The advice is held by reference. That is sound because join and admin are named strings that
    // outlive the table.
    struct Case {
        unsigned mode;
        unsigned gid;
        const char* group;
        const std::string& advice;
    } cases[] = {
        {0660, 20, "dialout", join},
        {0600, 20, "dialout", admin},  // the group may not use it
        {0640, 20, "dialout", admin},  // read only
        {0660, 0, "root", admin},
        {0660, 20, "", admin},         // a group id without a name
    };
    for (const Case& c : cases)
        EXPECT_EQ(accessAdvice(c.mode, c.gid, c.group), c.advice) << std::oct << c.mode << " " << c.group;
}

TEST(PosixSerialPorts, ClearErrorsForMissingAndNonSerialPaths)
{
    RealClock clock;
    PosixSerialPorts ports{clock};
    const SerialOpenResult missing = ports.open("/dev/rxq-no-such-device");
    EXPECT_EQ(missing.error, SerialOpenError::NotFound);
    EXPECT_EQ(missing.message, "/dev/rxq-no-such-device: no such device");
    // /dev/null exists and opens but is no terminal, so it must be turned down with a reason
    // different from that of a missing path.
    const SerialOpenResult notTty = ports.open("/dev/null");
    EXPECT_EQ(notTty.error, SerialOpenError::NotSerial);
    EXPECT_FALSE(notTty.device);
}

}  // namespace
}  // namespace platform
