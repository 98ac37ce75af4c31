#pragma once
// Serial devices through POSIX termios. Opening is exclusive twice over: TIOCEXCL keeps out later
// opens of the tty, and an flock keeps out tools that honour advisory locks.
#include <string>

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/serial_port_state.h"

namespace platform {

class PosixSerialDevice final : public SerialDevice {
public:
    // Takes ownership of fd, an open, locked, non-blocking tty. What the port is like is read now
    // and written back when the device is destroyed; low latency is set where the driver allows.
    PosixSerialDevice(int fd, Clock& clock, std::string path, SerialIoctl ioctl = systemSerialIoctl(),
                      const std::string& sysRoot = "/sys");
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
    std::string setKernelRs485(bool on) override;
    bool kernelRs485() const override { return kernelRs485_; }
    std::string latencyNote() const override;

    // Whether the modem-line calls reached real lines (false on ptys and some USB converters).
    bool modemLinesSupported() const { return modemLines_; }
    int fd() const { return fd_; }

private:
    void modemLine(int bit, bool on);
    // In posix_serial_tunings.cpp: what open reads and sets, and close writes back.
    void openTunings(const std::string& sysRoot);
    void closeTunings();

    int fd_;
    Clock& clock_;
    std::string path_;
    bool modemLines_ = true;
    SerialIoctl ioctl_;
    SavedPortState found_;
    LatencyTuning latency_;
    bool kernelRs485_ = false;
    int signalSlot_ = -1;
};

class PosixSerialPorts final : public SerialPorts {
public:
    // ioctl and roots: the seams tests use to see the tunings' calls and a fixture sysfs and /dev.
    explicit PosixSerialPorts(Clock& clock, SerialIoctl ioctl = systemSerialIoctl(), SerialRoots roots = {})
        : clock_(clock), ioctl_(std::move(ioctl)), roots_(std::move(roots))
    {
    }
    SerialOpenResult open(const std::string& path) override;
    std::vector<SerialPortInfo> present() override { return listSerialPorts(roots_); }

private:
    Clock& clock_;
    SerialIoctl ioctl_;
    SerialRoots roots_;
};

// The advice appended to "permission denied" for a device of this mode, group id and group name:
// join the group only when it may read and write the device and is not root.
std::string accessAdvice(unsigned mode, unsigned gid, const std::string& groupName);

// The termios speed constant of a bus rate, or 0 when the rate is not one of 2400..38400.
unsigned posixSpeed(int baud);

}  // namespace platform
