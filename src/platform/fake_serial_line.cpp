#include "platform/fake_serial_line.h"

#include <algorithm>
#include <cmath>

namespace platform {

double wireTimeMs(int baud, int count)
{
    if (baud <= 0)
        return 0.0;
    return count * 10.0 * 1000.0 / baud;
}

FakeSerialLine::FakeSerialLine(VirtualClock& clock, LineFarEnd* farEnd, bool echo)
    : clock_(clock), farEnd_(farEnd), echo_(echo)
{
}

std::string FakeSerialLine::setKernelRs485(bool on)
{
    if (on && !rs485Offered_)
        return "the kernel's RS-485 mode was refused (TIOCSRS485: Inappropriate ioctl for device)";
    kernelRs485_ = on;
    return {};
}

bool FakeSerialLine::configure(int baud)
{
    static constexpr int kRates[] = {2400, 4800, 9600, 19200, 38400};
    if (failConfigure_ || std::find(std::begin(kRates), std::end(kRates), baud) == std::end(kRates))
        return false;
    baud_ = baud;
    return true;
}

void FakeSerialLine::setRts(bool on) { rts_ = on; }

void FakeSerialLine::setDtr(bool on) { dtr_ = on; }

void FakeSerialLine::purge()
{
    ++purges_;
    incoming_.erase(incoming_.begin(), incoming_.begin() + arrivedCount());
}

int FakeSerialLine::arrivedCount() const
{
    // The queue is in arrival order: what has arrived is the front up to the first byte still due.
    const double now = static_cast<double>(clock_.nowMs());
    if (incoming_.empty() || incoming_.front().atMs > now)
        return 0;
    if (incoming_.back().atMs <= now)
        return static_cast<int>(incoming_.size());
    const auto due = std::upper_bound(incoming_.begin(), incoming_.end(), now,
                                      [](double t, const Arrival& a) { return t < a.atMs; });
    return static_cast<int>(due - incoming_.begin());
}

int FakeSerialLine::queuedInput() { return gone_ ? -1 : arrivedCount(); }

// Bytes arrive only as the clock moves, and a caller looking once a millisecond first sees byte
// `queued` (the one that makes the count exceed `queued`) at the millisecond it has arrived by: the
// clock goes there, or to the timeout, in one step.
int FakeSerialLine::awaitInput(int queued, int64_t timeoutUs)
{
    if (timeoutUs > 0) {
        int64_t next = INT64_MAX;
        if (queued >= 0 && static_cast<size_t>(queued) < incoming_.size())
            next = static_cast<int64_t>(std::ceil(incoming_[static_cast<size_t>(queued)].atMs));
        clock_.waitFor((timeoutUs + 999) / 1000, next);
    }
    return queuedInput();
}

int FakeSerialLine::read(uint8_t* buffer, int n)
{
    if (gone_)
        return kSerialDeviceGone;
    if (failReads_)
        return -1;
    if (n <= 0)
        return 0;
    const int64_t deadline = clock_.nowMs() + 3LL * n + 10;
    while (arrivedCount() < n && clock_.nowMs() < deadline) {
        int64_t until = deadline;
        if (static_cast<int>(incoming_.size()) >= n)
            until = std::min(until, static_cast<int64_t>(std::ceil(incoming_[n - 1].atMs)));
        clock_.sleepMs(std::max<int64_t>(until - clock_.nowMs(), 1));
    }
    const int count = std::min(arrivedCount(), n);
    for (int i = 0; i < count; ++i) {
        buffer[i] = incoming_.front().byte;
        incoming_.pop_front();
    }
    return count;
}

int FakeSerialLine::write(const uint8_t* data, int n)
{
    if (gone_)
        return kSerialDeviceGone;
    if (n < 0 || (n > 0 && !data))
        return -1;
    const int64_t now = clock_.nowMs();
    std::span<const uint8_t> bytes(data, static_cast<size_t>(n));
    writes_.push_back({now, std::vector<uint8_t>(bytes.begin(), bytes.end()), rts_, dtr_});
    if (echo_)
        queue(static_cast<double>(now), bytes);
    if (farEnd_) {
        const auto arrived = static_cast<int64_t>(std::ceil(now + wireTimeMs(baud_, n)));
        for (const Emission& e : farEnd_->receive(bytes, baud_, arrived))
            inject(e);
    }
    return n;
}

void FakeSerialLine::inject(const Emission& emission)
{
    queue(static_cast<double>(emission.startMs), emission.bytes);
}

void FakeSerialLine::queue(double firstLeavesMs, std::span<const uint8_t> bytes)
{
    const double perByte = wireTimeMs(baud_, 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const Arrival a{firstLeavesMs + perByte * static_cast<double>(i + 1), bytes[i]};
        // Bytes mostly arrive after everything queued: append them without a search.
        if (incoming_.empty() || incoming_.back().atMs <= a.atMs) {
            incoming_.push_back(a);
            continue;
        }
        auto at = std::upper_bound(incoming_.begin(), incoming_.end(), a.atMs,
                                   [](double t, const Arrival& other) { return t < other.atMs; });
        incoming_.insert(at, a);
    }
}

namespace {

// What FakeSerialPorts hands out: forwards to the registered line and releases it when destroyed.
class HeldLine final : public SerialDevice {
public:
    HeldLine(FakeSerialLine& line, std::shared_ptr<bool> held) : line_(line), held_(std::move(held)) { *held_ = true; }
    ~HeldLine() override { *held_ = false; }
    bool configure(int baud) override { return line_.configure(baud); }
    void setRts(bool on) override { line_.setRts(on); }
    void setDtr(bool on) override { line_.setDtr(on); }
    void purge() override { line_.purge(); }
    int queuedInput() override { return line_.queuedInput(); }
    int awaitInput(int queued, int64_t timeoutUs) override { return line_.awaitInput(queued, timeoutUs); }
    int read(uint8_t* buffer, int n) override { return line_.read(buffer, n); }
    int write(const uint8_t* data, int n) override { return line_.write(data, n); }
    std::string setKernelRs485(bool on) override { return line_.setKernelRs485(on); }
    bool kernelRs485() const override { return line_.kernelRs485(); }

private:
    FakeSerialLine& line_;
    std::shared_ptr<bool> held_;
};

}  // namespace

FakeSerialPorts::Entry* FakeSerialPorts::find(const std::string& path)
{
    for (Entry& e : entries_)
        if (e.path == path)
            return &e;
    return nullptr;
}

const FakeSerialPorts::Entry* FakeSerialPorts::find(const std::string& path) const
{
    for (const Entry& e : entries_)
        if (e.path == path)
            return &e;
    return nullptr;
}

void FakeSerialPorts::add(const std::string& path, FakeSerialLine& line)
{
    Entry* e = find(path);
    if (!e)
        e = &entries_.emplace_back();
    e->path = path;
    e->line = &line;
    e->error = SerialOpenError::None;
}

void FakeSerialPorts::deny(const std::string& path, SerialOpenError error, std::string message)
{
    Entry* e = find(path);
    if (!e)
        e = &entries_.emplace_back();
    e->path = path;
    e->error = error;
    e->message = std::move(message);
}

SerialOpenResult FakeSerialPorts::open(const std::string& path)
{
    Entry* e = find(path);
    if (!e)
        return {nullptr, SerialOpenError::NotFound, path + ": no such device"};
    if (e->error != SerialOpenError::None)
        return {nullptr, e->error, e->message};
    if (*e->held)
        return {nullptr, SerialOpenError::Busy, path + ": device busy (held by another program)"};
    opened_.push_back(path);
    return {std::make_unique<HeldLine>(*e->line, e->held), SerialOpenError::None, {}};
}

std::vector<SerialPortInfo> FakeSerialPorts::present()
{
    std::vector<SerialPortInfo> ports;
    for (const Entry& entry : entries_) {
        if (!entry.line)
            continue;
        SerialPortInfo info;
        info.device = entry.path;
        if (entry.path.find("/serial/by-id/") != std::string::npos)
            info.byId = entry.path;
        info.busy = *entry.held;
        ports.push_back(std::move(info));
    }
    return ports;
}

bool FakeSerialPorts::isOpen(const std::string& path) const
{
    const Entry* e = find(path);
    return e && *e->held;
}

}  // namespace platform
