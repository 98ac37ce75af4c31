/*
 * Drives a real serial line through termios and ioctl on a non-blocking descriptor. Opening takes
 * an exclusive hold on the device and turns errno values into open errors with a message for the
 * user; the device object then owns the descriptor until its destructor closes it. Reads and
 * writes try the system call first and poll when nothing moves, against a deadline from the clock.
 * A device that went away gives kSerialDeviceGone, other failures -1.
 */
#include "platform/posix_serial.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Gives no advice when stat() fails; a group id without an entry is passed on with an empty name,
// which leads to the general advice.
std::string accessAdviceFor(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    const group* g = ::getgrgid(st.st_gid);
    return accessAdvice(st.st_mode, st.st_gid, g ? g->gr_name : std::string());
}

SerialOpenResult failure(const std::string& path, int error)
{
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return {nullptr, SerialOpenError::NotFound, path + ": no such device"};
    case EACCES:
    case EPERM:
        return {nullptr, SerialOpenError::PermissionDenied, path + ": permission denied" + accessAdviceFor(path)};
    case EBUSY:
    case EWOULDBLOCK:
        return {nullptr, SerialOpenError::Busy, path + ": device busy (held by another program)"};
    default:
        return {nullptr, SerialOpenError::Other, path + ": " + std::strerror(error)};
    }
}

// EIO and ENXIO: the device is no longer there (unplugged, or the pty's far end closed).
bool deviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

}  // namespace

// Joining the group helps only if it may both read and write, since the port is opened for both.
// Mode 0660 with a named group other than gid 0 gives the usermod hint; mode 0600 gives the
// general advice.
std::string accessAdvice(unsigned mode, unsigned gid, const std::string& groupName)
{
    const bool groupMayUse = (mode & S_IRGRP) != 0 && (mode & S_IWGRP) != 0;
    if (groupMayUse && gid != 0 && !groupName.empty())
        return " (the device belongs to group '" + groupName + "'; add your user to it, e.g. sudo usermod -aG " +
               groupName + " $USER, and log in again)";
    return " (ask an administrator to grant access, e.g. with a udev rule that gives the device to a group of "
           "yours)";
}

unsigned posixSpeed(int baud)
{
    switch (baud) {
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return 0;
    }
}

SerialOpenResult PosixSerialPorts::open(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a carrier and lets later calls return at once;
    // O_NOCTTY keeps the line from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(path, errno);
    if (!::isatty(fd)) {
        ::close(fd);
        return {nullptr, SerialOpenError::NotSerial, path + ": not a serial device"};
    }
    // flock() is seen only by programs that take it too; TIOCEXCL below makes the kernel refuse
    // further opens by ordinary users.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        return failure(path, error == EWOULDBLOCK ? EBUSY : error);
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(path, error);
    }
    return {std::make_unique<PosixSerialDevice>(fd, clock_, path, ioctl_, roots_.sys), SerialOpenError::None, {}};
}

PosixSerialDevice::PosixSerialDevice(int fd, Clock& clock, std::string path, SerialIoctl ioctl,
                                     const std::string& sysRoot)
    : fd_(fd), clock_(clock), path_(std::move(path)), ioctl_(std::move(ioctl))
{
    openTunings(sysRoot);
}

// Exclusive mode belongs to the terminal, not to this descriptor, so it is lifted while fd_ is
// still open.
PosixSerialDevice::~PosixSerialDevice()
{
    closeTunings();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // also releases the flock
}

bool PosixSerialDevice::configure(int baud)
{
    const speed_t speed = posixSpeed(baud);
    if (speed == 0)
        return false;
    termios tio {};
    if (::tcgetattr(fd_, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    // Eight data bits, no parity and one stop bit: with the start bit, ten bit times per byte.
    // CLOCAL ignores the modem status lines, CREAD turns the receiver on.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once with what is there, so read() does its waiting in
    // poll(), and a result of 0 may just mean a silent line.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return false;
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void PosixSerialDevice::modemLine(int bit, bool on)
{
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && (errno == ENOTTY || errno == EINVAL))
        modemLines_ = false;  // a pty or a converter without the line: nothing to drive
}

void PosixSerialDevice::setRts(bool on) { modemLine(TIOCM_RTS, on); }

void PosixSerialDevice::setDtr(bool on) { modemLine(TIOCM_DTR, on); }

// Drops output not yet sent as well as input not yet read.
void PosixSerialDevice::purge() { ::tcflush(fd_, TCIOFLUSH); }

int PosixSerialDevice::queuedInput()
{
    int count = 0;
    if (::ioctl(fd_, FIONREAD, &count) != 0)
        return -1;
    return count;
}

// Returns once more than `queued` bytes wait, or at the timeout with the count as it then is; -1
// when the count cannot be had. Counting comes before the time check, so a timeout of 0 still
// gives a fresh count.
int PosixSerialDevice::awaitInput(int queued, int64_t timeoutUs)
{
    const int64_t deadline = clock_.nowUs() + timeoutUs;
    for (;;) {
        const int count = queuedInput();
        const int64_t left = deadline - clock_.nowUs();
        if (count < 0 || count > queued || left <= 0)
            return count;
        // poll() wakes at the first byte; with some bytes already waiting it would not wait at
        // all, so then look again after a tenth of a millisecond.
        const int64_t step = count > 0 ? std::min<int64_t>(left, 100) : left;
        // With no events asked for, ppoll() serves as a timer that bytes already waiting cannot
        // cut short, though it still reports a hang-up.
        pollfd p{fd_, static_cast<short>(count > 0 ? 0 : POLLIN), 0};
        const timespec limit{static_cast<time_t>(step / 1000000), static_cast<long>(step % 1000000) * 1000};
        const int rc = ::ppoll(&p, 1, &limit, nullptr);
        // A hung-up line is readable at once and for ever: look again no faster than every ms, the
        // read that follows finds it gone.
        if (rc > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            const int64_t pause = std::min<int64_t>(left, 1000);
            const timespec nap{0, static_cast<long>(pause) * 1000};
            ::nanosleep(&nap, nullptr);
        }
    }
}

int PosixSerialDevice::read(uint8_t* buffer, int n)
{
    if (n <= 0)
        return 0;
    // One deadline for the whole read, not moved by arriving bytes: 8 bytes get 34 ms. When it
    // passes, the caller gets what has come, possibly 0.
    const int64_t deadline = clock_.nowMs() + 3LL * n + 10;
    int got = 0;
    while (got < n) {
        const ssize_t done = ::read(fd_, buffer + got, static_cast<size_t>(n - got));
        if (done > 0) {
            got += static_cast<int>(done);
            continue;
        }
        // Bytes already read are handed over before an error; if the error lasts, the next call
        // meets it with nothing read and reports it.
        if (done < 0 && errno != EAGAIN && errno != EINTR)
            return got > 0 ? got : (deviceGone(errno) ? kSerialDeviceGone : -1);
        const int64_t left = deadline - clock_.nowMs();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return got > 0 ? got : -1;
        // A hung-up tty reads as empty at once, like a silent line; the hang-up tells them apart.
        if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // Bytes may have come in between the read above and the hang-up, so the line is tried
            // once more before it counts as gone.
            const ssize_t last = ::read(fd_, buffer + got, static_cast<size_t>(n - got));
            if (last > 0) {
                got += static_cast<int>(last);
                continue;
            }
            return got > 0 ? got : kSerialDeviceGone;
        }
    }
    return got;
}

int PosixSerialDevice::write(const uint8_t* data, int n)
{
    if (n < 0)
        return -1;
    // The driver queue takes a frame at once; the deadline only keeps a stuck line from hanging us.
    const int64_t deadline = clock_.nowMs() + 3LL * n + 20 + 1000;
    int sent = 0;
    while (sent < n) {
        const ssize_t done = ::write(fd_, data + sent, static_cast<size_t>(n - sent));
        if (done > 0) {
            sent += static_cast<int>(done);
            continue;
        }
        if (done < 0 && errno != EAGAIN && errno != EINTR)
            return deviceGone(errno) ? kSerialDeviceGone : -1;
        const int64_t left = deadline - clock_.nowMs();
        // Unlike read(), a write reports no partial result: running out of time gives -1 even if
        // some bytes went out.
        if (left <= 0)
            return -1;
        // The result of poll() is not needed: the loop tries the write again either way, and the
        // deadline ends it.
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
    }
    ::tcdrain(fd_);  // the last bit has left before RTS may drop
    return sent;
}

}  // namespace platform
