#pragma once
// Serial devices through POSIX termios. Opening is exclusive twice over: TIOCEXCL keeps out later
// opens of the tty, and an flock keeps out tools that honour advisory locks.
#include <string>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace platform {

class PosixSerialDevice final : public SerialDevice {
public:
    // Takes ownership of fd, an open, locked, non-blocking tty.
    PosixSerialDevice(int fd, Clock& clock, std::string path);
    ~PosixSerialDevice() override;
    PosixSerialDevice(const PosixSerialDevice&) = delete;
    PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

    bool configure(int baud) override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void purge() override;
    int queuedInput() override;
    int awaitInput(int queued, int64_t timeoutUs) override;
    int read(uint8_t* buffer, int n) override;
    int write(const uint8_t* data, int n) override;

    // Whether the modem-line calls reached real lines (false on ptys and some USB converters).
    bool modemLinesSupported() const { return modemLines_; }
    int fd() const { return fd_; }

private:
    void modemLine(int bit, bool on);

    int fd_;
    Clock& clock_;
    std::string path_;
    bool modemLines_ = true;
};

class PosixSerialPorts final : public SerialPorts {
public:
    explicit PosixSerialPorts(Clock& clock) : clock_(clock) {}
    SerialOpenResult open(const std::string& path) override;

private:
    Clock& clock_;
};

// The advice appended to "permission denied" for a device of this mode, group id and group name:
// join the group only when it may read and write the device and is not root.
std::string accessAdvice(unsigned mode, unsigned gid, const std::string& groupName);

// The termios speed constant of a bus rate, or 0 when the rate is not one of 2400..38400.
unsigned posixSpeed(int baud);

}  // namespace platform
