#pragma once
// What a serial port was like before the program opened it, and the tunings it sets on top: the
// driver's low-latency flag (ASYNC_LOW_LATENCY), a USB adapter's latency timer (sysfs
// latency_timer, where the process may write it) and the kernel's RS-485 mode (TIOCSRS485, RTS on
// send). Everything read at open is written back at close, so a terminal program, a getty or
// another tool finds the port as it was.
#include <linux/serial.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The ioctl calls the tunings make, behind a seam so that tests see their arguments.
using SerialIoctl = std::function<int(int fd, unsigned long request, void* arg)>;
SerialIoctl systemSerialIoctl();

struct SavedPortState {
    std::optional<termios> terminal;
    std::optional<serial_struct> serial;  // for the low-latency flag
    std::optional<serial_rs485> rs485;
    std::string latencyTimerPath;         // empty: the driver has no latency timer
    std::optional<int> latencyTimerMs;    // as found
    // What the program changed, and so writes back: nothing else is touched at close.
    bool lowLatencyChanged = false;
    bool latencyTimerChanged = false;
    bool rs485Changed = false;
};

// The latency_timer file of a tty device (path as opened: a by-id link resolves to its tty), under
// the sysfs root; empty when the driver has none.
std::string latencyTimerPath(const std::string& devicePath, const std::string& sysRoot);
// The value of a latency_timer file, nullopt when it cannot be read.
std::optional<int> readLatencyTimer(const std::string& path);

SavedPortState readPortState(int fd, const std::string& latencyPath, const SerialIoctl& ioctl);
// Writes back the terminal settings and whatever the program changed; the parts that cannot be
// restored (the device gone) are skipped.
void restorePortState(int fd, const SavedPortState& state, const SerialIoctl& ioctl);

// What low latency is in force after the attempt on open.
struct LatencyTuning {
    bool lowLatency = false;              // ASYNC_LOW_LATENCY set
    std::optional<int> latencyTimerMs;    // the USB latency timer now (nullopt: none)
    bool latencyTimerLowered = false;     // we wrote it
};
inline constexpr int kLowLatencyTimerMs = 1;
LatencyTuning applyLowLatency(int fd, SavedPortState& found, const SerialIoctl& ioctl);
// "low latency on, USB latency timer 1 ms (was 16)": what the traffic log says is in force.
std::string latencyText(const LatencyTuning& tuning, const SavedPortState& found);

// Kernel RS-485 mode on (RTS on send, dropped after) or back to how it was found. Empty on success,
// else one operator line naming the ioctl and its error; a refusal leaves the mode as it was.
std::string setKernelRs485(int fd, bool on, SavedPortState& found, const SerialIoctl& ioctl,
                           const std::string& devicePath);

// Restores the ports open in this process when a fatal signal comes (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT), then lets the signal end the process as it would have. For main(), once.
void restoreSerialPortsOnSignal();
// The same restoration, now: for a path that leaves with _exit.
void restoreSerialPortsNow();
// The signal-time record of one open port (the terminal settings and low-latency flag as found).
int rememberForSignal(int fd, const SavedPortState& state);
void forgetForSignal(int slot);

}  // namespace platform
