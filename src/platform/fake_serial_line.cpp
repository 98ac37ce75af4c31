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
    const double now = static_cast<double>(clock_.nowMs());
    for (Run& run : incoming_)
        run.next = run.arrivedBy(now);
    std::erase_if(incoming_, [](const Run& run) { return run.next >= run.bytes.size(); });
}

size_t FakeSerialLine::Run::arrivedBy(double nowMs) const
{
    size_t lo = next;
    size_t hi = bytes.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (atMs(mid) <= nowMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int FakeSerialLine::arrivedCount() const
{
    // Bytes are delivered in arrival order, so what has arrived is every run's bytes due by now.
    const double now = static_cast<double>(clock_.nowMs());
    size_t count = 0;
    for (const Run& run : incoming_)
        count += run.arrivedBy(now) - run.next;
    return static_cast<int>(count);
}

int FakeSerialLine::pendingBytes() const
{
    size_t count = 0;
    for (const Run& run : incoming_)
        count += run.bytes.size() - run.next;
    return static_cast<int>(count);
}

int FakeSerialLine::earliest(const std::vector<size_t>& at) const
{
    int best = -1;
    for (size_t r = 0; r < incoming_.size(); ++r)
        if (at[r] < incoming_[r].bytes.size() &&
            (best < 0 || incoming_[r].atMs(at[r]) < incoming_[static_cast<size_t>(best)].atMs(at[static_cast<size_t>(best)])))
            best = static_cast<int>(r);
    return best;
}

std::optional<double> FakeSerialLine::arrivalOf(int n) const
{
    if (n < 0)
        return std::nullopt;
    if (incoming_.size() == 1) {
        const Run& run = incoming_.front();
        if (run.next + static_cast<size_t>(n) >= run.bytes.size())
            return std::nullopt;
        return run.atMs(run.next + static_cast<size_t>(n));
    }
    std::vector<size_t> at;
    for (const Run& run : incoming_)
        at.push_back(run.next);
    for (int i = 0;; ++i) {
        const int r = earliest(at);
        if (r < 0)
            return std::nullopt;
        if (i == n)
            return incoming_[static_cast<size_t>(r)].atMs(at[static_cast<size_t>(r)]);
        ++at[static_cast<size_t>(r)];
    }
}

int FakeSerialLine::queuedInput() { return gone_ ? -1 : arrivedCount(); }

// Bytes arrive only as the clock moves, and a caller looking once a millisecond first sees byte
// `queued` (the one that makes the count exceed `queued`) at the millisecond it has arrived by: the
// clock goes there, or to the timeout, in one step.
int FakeSerialLine::awaitInput(int queued, int64_t timeoutUs)
{
    if (timeoutUs > 0) {
        int64_t next = INT64_MAX;
        if (const std::optional<double> at = arrivalOf(queued))
            next = static_cast<int64_t>(std::ceil(*at));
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
        if (const std::optional<double> at = arrivalOf(n - 1))
            until = std::min(until, static_cast<int64_t>(std::ceil(*at)));
        clock_.sleepMs(std::max<int64_t>(until - clock_.nowMs(), 1));
    }
    const int count = std::min(arrivedCount(), n);
    if (incoming_.size() == 1) {
        Run& run = incoming_.front();
        std::copy_n(run.bytes.begin() + static_cast<long>(run.next), count, buffer);
        run.next += static_cast<size_t>(count);
    } else {
        std::vector<size_t> at;
        for (const Run& run : incoming_)
            at.push_back(run.next);
        for (int i = 0; i < count; ++i) {
            const auto r = static_cast<size_t>(earliest(at));
            buffer[i] = incoming_[r].bytes[at[r]++];
        }
        for (size_t r = 0; r < incoming_.size(); ++r)
            incoming_[r].next = at[r];
    }
    std::erase_if(incoming_, [](const Run& run) { return run.next >= run.bytes.size(); });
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
    if (bytes.empty())
        return;
    incoming_.push_back({firstLeavesMs, wireTimeMs(baud_, 1), std::vector<uint8_t>(bytes.begin(), bytes.end())});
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
