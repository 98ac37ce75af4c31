#pragma once
// An in-memory serial line on the virtual clock. Bytes the program writes travel at wire time
// (10 bit times per byte at the configured baud rate) to a pluggable far end; what the far end
// sends back arrives byte by byte at wire time and is queued for reading. Optionally the line
// echoes every byte written, as some RS-485 converters do. Purge drops what has arrived.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace platform {

// Bytes the far end sends: the first leaves at startMs, each next one a wire time later.
struct Emission {
    int64_t startMs = 0;
    std::vector<uint8_t> bytes;
};

// The far end of a fake line: a simulated converter and bus, or a scripted peer in a test.
class LineFarEnd {
public:
    virtual ~LineFarEnd() = default;
    // `bytes` (one write of the program) have fully arrived at the far end at nowMs, sent at `baud`.
    virtual std::vector<Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) = 0;
};

// Wire time of `count` bytes at `baud`, in (fractional) milliseconds: 10 bit times per byte.
double wireTimeMs(int baud, int count);

// One write of the program as the line saw it.
struct LineWrite {
    int64_t atMs = 0;
    std::vector<uint8_t> bytes;
    bool rts = false;  // the RTS line while the bytes were sent
    bool dtr = false;
};

// The fake line itself. Writes do not advance the clock: the bytes leave at wire time starting at
// the current time, and the far end hears them when the last one has arrived. Reads and the queued
// count see what has arrived by clock.nowMs(); a read short of n bytes sleeps on the clock until the
// n-th byte arrives or its total timeout 3n + 10 ms is over, whichever comes first.
class FakeSerialLine final : public SerialDevice {
public:
    FakeSerialLine(VirtualClock& clock, LineFarEnd* farEnd, bool echo);

    bool configure(int baud) override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void purge() override;
    int queuedInput() override;
    int awaitInput(int queued, int64_t timeoutUs) override;
    // Goes on through the caller's steps in one call while nobody watches the clock.
    int readOn(Clock& clock, uint8_t* buffer, const ReadingOn& how, int64_t& lastReadUs) override;
    int read(uint8_t* buffer, int n) override;
    int write(const uint8_t* data, int n) override;
    std::string setKernelRs485(bool on) override;
    bool kernelRs485() const override { return kernelRs485_; }

    // Test controls and observations.
    // Whether the line takes the kernel's RS-485 mode; refused (as a pty refuses it) unless offered.
    void offerKernelRs485(bool offered) { rs485Offered_ = offered; }
    void setFarEnd(LineFarEnd* farEnd) { farEnd_ = farEnd; }
    void setEcho(bool echo) { echo_ = echo; }
    void failConfigure(bool fail) { failConfigure_ = fail; }
    void failReads(bool fail) { failReads_ = fail; }
    // The device goes away, as a pulled USB converter does: every read and write from now on
    // fails with kSerialDeviceGone and nothing more is queued.
    void vanish() { gone_ = true; }
    // Plugged in again: the next open works as before.
    void reappear() { gone_ = false; }
    // Queues bytes from the far end as if it had sent them itself, starting at startMs.
    void inject(const Emission& emission);
    int baud() const { return baud_; }
    bool rts() const { return rts_; }
    bool dtr() const { return dtr_; }
    int purges() const { return purges_; }
    const std::vector<LineWrite>& writes() const { return writes_; }
    // Whether writes() keeps what is written (on unless a long run has no use for it).
    void recordWrites(bool on) { recordWrites_ = on; }
    // Bytes in flight or queued that have not been read or purged.
    int pendingBytes() const;

private:
    // Bytes queued by one write's echo or one emission: byte i arrives at firstLeavesMs + (i + 1)
    // wire times. Runs that overlap in time are merged when queued, into one run that keeps each
    // byte's arrival, the earlier-queued byte first where two arrive at the same moment; so the
    // runs never overlap and the line delivers them one after the other.
    struct Run {
        double firstLeavesMs = 0;
        double perByteMs = 0;
        std::vector<uint8_t> bytes;
        std::vector<double> arrivals;  // a merged run's: each byte's arrival
        size_t next = 0;  // the first byte not read or purged
        double atMs(size_t i) const
        {
            return arrivals.empty() ? firstLeavesMs + perByteMs * static_cast<double>(i + 1) : arrivals[i];
        }
        size_t arrivedBy(double nowMs) const;  // the first byte from `next` not arrived by then
        size_t left() const { return bytes.size() - next; }
    };
    void queue(double firstLeavesMs, std::span<const uint8_t> bytes);
    int arrivedCount() const;
    // When the n-th (0-based) byte not yet read arrives; nullopt when fewer are queued.
    std::optional<double> arrivalOf(int n) const;

    VirtualClock& clock_;
    LineFarEnd* farEnd_;
    bool echo_;
    int baud_ = 9600;
    bool rts_ = false;
    bool dtr_ = false;
    bool failConfigure_ = false;
    bool failReads_ = false;
    bool gone_ = false;
    bool rs485Offered_ = false;
    bool kernelRs485_ = false;
    int purges_ = 0;
    std::vector<Run> incoming_;  // in arrival order
    // What arrivedCount() last found, and when; forgotten whenever the runs change.
    mutable int64_t countedAtMs_ = -1;
    mutable int counted_ = 0;
    bool recordWrites_ = true;
    std::vector<LineWrite> writes_;
};

// Fake lines by device path. An opened line is held until its device is destroyed; a second open
// meanwhile is refused as busy, an unknown path as not found, a path marked denied as such.
class FakeSerialPorts final : public SerialPorts {
public:
    void add(const std::string& path, FakeSerialLine& line);
    void deny(const std::string& path, SerialOpenError error, std::string message);
    SerialOpenResult open(const std::string& path) override;
    // Every line added (not the denied paths), as devices without sysfs details.
    std::vector<SerialPortInfo> present() override;
    bool isOpen(const std::string& path) const;
    const std::vector<std::string>& opened() const { return opened_; }  // every successful open, in order

private:
    struct Entry {
        std::string path;
        FakeSerialLine* line = nullptr;
        SerialOpenError error = SerialOpenError::None;
        std::string message;
        std::shared_ptr<bool> held = std::make_shared<bool>(false);
    };
    Entry* find(const std::string& path);
    const Entry* find(const std::string& path) const;
    std::vector<Entry> entries_;
    std::vector<std::string> opened_;
};

}  // namespace platform
