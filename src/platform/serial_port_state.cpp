/*
 * Reads how a serial port is set up, tunes it for low latency or RS-485, and writes the found
 * state back. SavedPortState links the steps: reading fills it, each tuning sets a changed flag in
 * it, and restoring writes back the flagged parts together with the terminal settings. A second
 * copy sits in a fixed process-wide table, where a signal handler can use it without allocating.
 * The state must therefore be read before tuning and remembered after it, and remembered again
 * when a tuning changes.
 */
#include "platform/serial_port_state.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string errorName(int error)
{
    return std::strerror(error);
}

// Writes a small decimal value to a sysfs attribute. false when the file cannot be written.
bool writeAttribute(const char* path, int value)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[16];
    int n = 0;
    // By hand: this also runs inside a signal handler.
    char digits[12];
    int d = 0;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    // Digits come out lowest first, so 16 is held as 6, 1 and then copied in reverse. The do loop
    // lets 0 yield one digit.
    do {
        digits[d++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && d < 11);
    while (d > 0)
        text[n++] = digits[--d];
    text[n++] = '\n';
    // A short write counts as a failure, so a caller does not mark the timer as changed.
    const bool written = ::write(fd, text, static_cast<size_t>(n)) == n;
    ::close(fd);
    return written;
}

// The signal-time copy of each open port: plain data, filled before it is marked in use.
struct SignalRecord {
    // -1 marks a free slot. A descriptor here tells the handler that the other fields are
    // complete.
    std::atomic<int> fd{-1};
    termios terminal{};
    bool haveTerminal = false;
    serial_struct serial{};
    bool restoreSerial = false;
    serial_rs485 rs485{};
    bool restoreRs485 = false;
    std::array<char, 512> latencyPath{};
    int latencyTimerMs = -1;
};

// The one process-wide piece of the serial layer: a signal handler can reach nothing else.
std::array<SignalRecord, 8> signalRecords;

// Calls the system directly rather than through SerialIoctl, which is a std::function and has no
// place in a signal handler. The order matches restorePortState.
void restoreRecord(SignalRecord& record)
{
    const int fd = record.fd.load();
    if (fd < 0)
        return;
    if (record.restoreRs485)
        ::ioctl(fd, TIOCSRS485, &record.rs485);
    if (record.restoreSerial)
        ::ioctl(fd, TIOCSSERIAL, &record.serial);
    if (record.latencyTimerMs >= 0 && record.latencyPath[0] != '\0')
        writeAttribute(record.latencyPath.data(), record.latencyTimerMs);
    if (record.haveTerminal)
        ::tcsetattr(fd, TCSANOW, &record.terminal);
}

extern "C" void restoreOnSignal(int signal)
{
    restoreSerialPortsNow();
    // With the default action back, raising the signal again ends the process as that signal would
    // have. It is blocked while the handler runs, so it arrives on return, after the ports are
    // restored.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

SerialIoctl systemSerialIoctl()
{
    return [](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); };
}

std::string latencyTimerPath(const std::string& devicePath, const std::string& sysRoot)
{
    std::error_code error;
    // A by-id link resolves to its kernel node, as sysfs lists ttys by kernel name: /dev/ttyUSB0
    // leads to class/tty/ttyUSB0/device/latency_timer. Without such a file the result is empty,
    // which readLatencyTimer takes as no timer.
    const fs::path tty = fs::canonical(devicePath, error);
    if (error)
        return {};
    const fs::path file = fs::path(sysRoot) / "class/tty" / tty.filename() / "device/latency_timer";
    return fs::exists(file, error) ? file.string() : std::string();
}

std::optional<int> readLatencyTimer(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    std::ifstream in(path);
    int value = -1;
    if (!(in >> value) || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

// Each part is read on its own, and one the driver refuses stays empty. An empty part is later
// neither tuned nor restored.
SavedPortState readPortState(int fd, const std::string& latencyPath, const SerialIoctl& ioctl)
{
    SavedPortState state;
    termios terminal {};
    if (::tcgetattr(fd, &terminal) == 0)
        state.terminal = terminal;
    serial_struct serial {};
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0)
        state.serial = serial;
    serial_rs485 rs485 {};
    if (ioctl(fd, TIOCGRS485, &rs485) == 0)
        state.rs485 = rs485;
    state.latencyTimerPath = latencyPath;
    state.latencyTimerMs = readLatencyTimer(latencyPath);
    return state;
}

void restorePortState(int fd, const SavedPortState& state, const SerialIoctl& ioctl)
{
    if (state.rs485Changed && state.rs485) {
        // The request takes a non-const pointer, so it is given a copy and the saved state stays
        // intact.
        serial_rs485 rs485 = *state.rs485;
        ioctl(fd, TIOCSRS485, &rs485);
    }
    if (state.lowLatencyChanged && state.serial) {
        serial_struct serial = *state.serial;
        ioctl(fd, TIOCSSERIAL, &serial);
    }
    if (state.latencyTimerChanged && state.latencyTimerMs)
        writeAttribute(state.latencyTimerPath.c_str(), *state.latencyTimerMs);
    // The terminal settings have no changed flag; they go back whenever they could be read.
    if (state.terminal)
        ::tcsetattr(fd, TCSANOW, &*state.terminal);
}

LatencyTuning applyLowLatency(int fd, SavedPortState& found, const SerialIoctl& ioctl)
{
    LatencyTuning tuning;
    if (found.serial) {
        tuning.lowLatency = (found.serial->flags & ASYNC_LOW_LATENCY) != 0;
        if (!tuning.lowLatency) {
            serial_struct wanted = *found.serial;
            wanted.flags |= ASYNC_LOW_LATENCY;
            if (ioctl(fd, TIOCSSERIAL, &wanted) == 0) {
                serial_struct now {};
                // Set as soon as the driver accepts the call, even if the flag turns out not to
                // have stuck, so that close still writes the old settings back.
                found.lowLatencyChanged = true;
                // A driver may accept the call and drop the flag, so it is read back. When that
                // read fails, the accepted call counts as success.
                tuning.lowLatency = ioctl(fd, TIOCGSERIAL, &now) != 0 || (now.flags & ASYNC_LOW_LATENCY) != 0;
            }
        }
    }
    tuning.latencyTimerMs = found.latencyTimerMs;
    // A timer already at or below the target is left alone and will not be written at close.
    if (found.latencyTimerMs && *found.latencyTimerMs > kLowLatencyTimerMs &&
        writeAttribute(found.latencyTimerPath.c_str(), kLowLatencyTimerMs)) {
        found.latencyTimerChanged = true;
        tuning.latencyTimerLowered = true;
        // Read again so that the note shows the value the driver really holds.
        tuning.latencyTimerMs = readLatencyTimer(found.latencyTimerPath);
    }
    return tuning;
}

std::string latencyText(const LatencyTuning& tuning, const SavedPortState& found)
{
    std::string text = tuning.lowLatency ? "low latency on" : "low latency not available";
    if (!tuning.latencyTimerMs)
        return text;
    text += ", USB latency timer " + std::to_string(*tuning.latencyTimerMs) + " ms";
    // A timer lowered from 16 to 1 reads "USB latency timer 1 ms (was 16)". One still above the
    // target without having been lowered gets the hint about write access instead.
    if (tuning.latencyTimerLowered && found.latencyTimerMs)
        text += " (was " + std::to_string(*found.latencyTimerMs) + ")";
    else if (*tuning.latencyTimerMs > kLowLatencyTimerMs)
        text += " (not writable here; see README for a udev rule)";
    return text;
}

std::string setKernelRs485(int fd, bool on, SavedPortState& found, const SerialIoctl& ioctl,
                           const std::string& devicePath)
{
    if (!on) {
        // Turning off a mode that was never turned on here succeeds without touching the port.
        if (!found.rs485Changed || !found.rs485)
            return {};
        serial_rs485 back = *found.rs485;
        ioctl(fd, TIOCSRS485, &back);
        found.rs485Changed = false;
        return {};
    }
    const std::string refused = devicePath + ": the kernel's RS-485 mode was refused (TIOCSRS485: ";
    // Without a saved state there would be nothing to go back to, so the mode is refused before
    // the port is touched.
    if (!found.rs485)
        return refused + errorName(ENOTTY) + ")";
    serial_rs485 wanted {};
    wanted.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    if (ioctl(fd, TIOCSRS485, &wanted) != 0)
        return refused + errorName(errno) + ")";
    // Has to be set before the check below: the undo goes through the off path, which returns
    // early while this is false and would leave the mode half applied.
    found.rs485Changed = true;
    // A driver may take the call and drop what it cannot do; then nothing of it stays.
    serial_rs485 now {};
    if (ioctl(fd, TIOCGRS485, &now) == 0 && (now.flags & (SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND)) !=
                                                   (SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND)) {
        setKernelRs485(fd, false, found, ioctl, devicePath);
        return devicePath + ": the kernel's RS-485 mode was refused (the driver does not keep RTS on send)";
    }
    return {};
}

void restoreSerialPortsOnSignal()
{
    struct sigaction action {};
    action.sa_handler = restoreOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous {};
        // A signal the caller's parent ignores (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void restoreSerialPortsNow()
{
    for (SignalRecord& record : signalRecords)
        restoreRecord(record);
}

// Returns the slot for forgetForSignal, or -1 when all eight are taken; such a port works as usual
// but is not restored on a signal. The changed flags are copied as they stand now, so later
// tunings need a new call.
int rememberForSignal(int fd, const SavedPortState& state)
{
    for (size_t i = 0; i < signalRecords.size(); ++i) {
        SignalRecord& record = signalRecords[i];
        if (record.fd.load() >= 0)
            continue;
        record.haveTerminal = state.terminal.has_value();
        if (state.terminal)
            record.terminal = *state.terminal;
        record.restoreSerial = state.lowLatencyChanged && state.serial;
        if (state.serial)
            record.serial = *state.serial;
        record.restoreRs485 = state.rs485Changed && state.rs485;
        if (state.rs485)
            record.rs485 = *state.rs485;
        record.latencyTimerMs = state.latencyTimerChanged && state.latencyTimerMs ? *state.latencyTimerMs : -1;
        record.latencyPath.fill('\0');
        // The path must be shorter than the 512-byte array to keep its closing zero. A longer one
        // gives up the timer's restore rather than naming a wrong file.
        if (state.latencyTimerPath.size() < record.latencyPath.size())
            std::memcpy(record.latencyPath.data(), state.latencyTimerPath.data(), state.latencyTimerPath.size());
        else
            record.latencyTimerMs = -1;
        // Stored last, since this is what makes the record visible to the handler.
        record.fd.store(fd);
        return static_cast<int>(i);
    }
    return -1;
}

// Accepts the -1 of a port that got no slot. Call it before closing the descriptor, whose number
// the system may give to another file.
void forgetForSignal(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(signalRecords.size()))
        signalRecords[static_cast<size_t>(slot)].fd.store(-1);
}

}  // namespace platform
