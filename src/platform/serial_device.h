#pragma once
// The serial port as the device link uses it: an exclusive, raw 8N1 line with program-driven RTS
// and DTR, purge, a count of queued input, reads with a total timeout and writes that return only
// when the last bit has left. Real: POSIX termios (posix_serial.h). Test: FakeSerialLine.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_inventory.h"

namespace platform {

// What read and write return when the device itself has gone (a USB converter pulled, the far end
// of a pty closed: EIO, ENXIO, a hang-up), as opposed to -1 for a failure the next call may not see.
inline constexpr int kSerialDeviceGone = -2;

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Raw 8N1, no flow control, at one of the bus rates 2400..38400. false on failure.
    virtual bool configure(int baud) = 0;
    // Modem lines. Lines a device does not have (ptys, some USB converters) are ignored.
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;
    // Drops whatever is queued in both directions.
    virtual void purge() = 0;
    // Bytes waiting in the input queue, or -1 when the device cannot tell.
    virtual int queuedInput() = 0;
    // Waits until more than `queued` bytes are waiting or timeoutUs has passed, and returns what
    // queuedInput() returns then. A real line returns the moment the bytes are there; the fake line
    // looks after one millisecond of its virtual clock, so callers wait in a loop to their deadline.
    virtual int awaitInput(int queued, int64_t timeoutUs) = 0;
    // For a caller reading a reply on as it comes, one step at a time: wait for the next byte,
    // read what came, look at it. readOn() is that wait: as awaitInput(0, ...) until how.deadlineUs
    // on `clock` and, with how.quietUs, no longer than that after lastReadUs (when the caller last
    // read bytes); it returns 0. A device that knows when its bytes will come may instead go on
    // through the caller's steps itself, reading at most how.room bytes into buffer and moving
    // lastReadUs to each step that brought some, and stop after the step after which the caller
    // would stop or look: one that brought how.stopByte, filled the room, reached the deadline or
    // (with quietUs) found the line quiet that long. It returns the count it read.
    struct ReadingOn {
        int room = 0;
        int64_t deadlineUs = 0;
        int64_t quietUs = 0;  // 0: the line's quiet ends nothing
        int stopByte = -1;    // -1: no byte stops it
    };
    virtual int readOn(Clock& clock, uint8_t* buffer, const ReadingOn& how, int64_t& lastReadUs)
    {
        (void)buffer;
        const int64_t until = how.quietUs > 0 ? std::min(how.deadlineUs, lastReadUs + how.quietUs) : how.deadlineUs;
        const int64_t waitUs = until - clock.nowUs();
        if (waitUs > 0)
            awaitInput(0, waitUs);
        return 0;
    }
    // Reads up to n bytes; returns when n have arrived or after the total timeout 3n + 10 ms.
    // The count read (0..n), -1 on a device error, kSerialDeviceGone when the device has gone.
    virtual int read(uint8_t* buffer, int n) = 0;
    // Writes n bytes and waits until they have left the line. The count written, -1, or
    // kSerialDeviceGone.
    virtual int write(const uint8_t* data, int n) = 0;
    // The kernel's RS-485 mode: the driver drives the transceiver (RTS on send), so the program's
    // own RTS steps stand aside. Empty on success, else one operator line naming the refusal; a
    // refusal leaves the port as it was. Devices without the mode refuse it.
    virtual std::string setKernelRs485(bool on)
    {
        return on ? std::string("this device has no kernel RS-485 mode") : std::string();
    }
    virtual bool kernelRs485() const { return false; }
    // The latency settings in force on the open port ("low latency on, USB latency timer 1 ms"),
    // for the traffic log; empty where the device has none.
    virtual std::string latencyNote() const { return {}; }
};

enum class SerialOpenError { None, NotFound, PermissionDenied, Busy, NotSerial, Other };

struct SerialOpenResult {
    std::unique_ptr<SerialDevice> device;  // null on failure
    SerialOpenError error = SerialOpenError::None;
    std::string message;                   // one line for the operator, naming device and cause
};

// Opens devices by path. The program holds one of these and never opens a device any other way.
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    virtual SerialOpenResult open(const std::string& path) = 0;
    // The serial devices present (serial_inventory.h), for the operator to choose from.
    virtual std::vector<SerialPortInfo> present() { return {}; }
};

}  // namespace platform
