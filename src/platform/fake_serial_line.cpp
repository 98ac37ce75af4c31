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
    countedAtMs_ = clock_.nowMs();
    counted_ = 0;  // what had arrived is gone
}

size_t FakeSerialLine::Run::arrivedBy(double nowMs, bool before) const
{
    const auto arrived = [&](size_t i) { return before ? atMs(i) < nowMs : atMs(i) <= nowMs; };
    if (perByteMs > 0) {
        // Evenly spaced: the count from the time, then put right where rounding put it off by one.
        const double due = std::floor((nowMs - firstLeavesMs) / perByteMs);
        size_t i = due <= static_cast<double>(next)           ? next
                   : due >= static_cast<double>(bytes.size()) ? bytes.size()
                                                                : static_cast<size_t>(due);
        while (i > next && !arrived(i - 1))
            --i;
        while (i < bytes.size() && arrived(i))
            ++i;
        return i;
    }
    size_t i = next;
    while (i < bytes.size() && arrived(i))
        ++i;
    return i;
}

FakeSerialLine::Turn FakeSerialLine::nextTurn() const
{
    Turn turn;
    bool found = false;
    for (size_t r = 0; r < incoming_.size(); ++r) {
        const Run& run = incoming_[r];
        if (run.left() > 0 && (!found || run.atMs(run.next) < incoming_[turn.run].atMs(incoming_[turn.run].next))) {
            turn.run = r;
            found = true;
        }
    }
    if (!found)
        return turn;
    // Its bytes up to the next byte of another run: one queued before it goes first on a tie.
    const Run& first = incoming_[turn.run];
    size_t upTo = first.bytes.size();
    for (size_t r = 0; r < incoming_.size(); ++r) {
        const Run& other = incoming_[r];
        if (r != turn.run && other.left() > 0)
            upTo = std::min(upTo, first.arrivedBy(other.atMs(other.next), r < turn.run));
    }
    turn.count = upTo - first.next;
    return turn;
}

int FakeSerialLine::arrivedCount() const
{
    // Asked several times a step (the count, the read, the wait): the clock has not moved between.
    if (countedAtMs_ == clock_.nowMs())
        return counted_;
    const double now = static_cast<double>(clock_.nowMs());
    size_t count = 0;
    for (const Run& run : incoming_)
        count += run.arrivedBy(now) - run.next;
    countedAtMs_ = clock_.nowMs();
    counted_ = static_cast<int>(count);
    return counted_;
}

int FakeSerialLine::pendingBytes() const
{
    size_t count = 0;
    for (const Run& run : incoming_)
        count += run.left();
    return static_cast<int>(count);
}

std::optional<double> FakeSerialLine::arrivalOf(int n) const
{
    if (n < 0 || n >= pendingBytes())
        return std::nullopt;
    const auto wanted = static_cast<size_t>(n) + 1;
    if (incoming_.size() == 1)
        return incoming_[0].atMs(incoming_[0].next + wanted - 1);
    if (n == 0) {
        const Run& first = incoming_[nextTurn().run];
        return first.atMs(first.next);
    }
    // The earliest time by which `wanted` bytes have arrived: it is some run's byte, the first
    // of that run by whose arrival enough have.
    const auto arrivedBy = [&](double t) {
        size_t count = 0;
        for (const Run& run : incoming_)
            count += run.arrivedBy(t) - run.next;
        return count;
    };
    std::optional<double> at;
    for (const Run& run : incoming_) {
        size_t lo = run.next;
        size_t hi = run.bytes.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (arrivedBy(run.atMs(mid)) >= wanted)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo < run.bytes.size() && (!at || run.atMs(lo) < *at))
            at = run.atMs(lo);
    }
    return at;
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

int FakeSerialLine::readOn(Clock& clock, uint8_t* buffer, const ReadingOn& how, int64_t& lastReadUs)
{
    // Observers may queue bytes at any step, and a line that fails is the caller's to see.
    if (&clock != &clock_ || clock_.observed() || gone_ || failReads_)
        return SerialDevice::readOn(clock, buffer, how, lastReadUs);
    int got = 0;
    for (;;) {
        const int64_t until =
            how.quietUs > 0 ? std::min(how.deadlineUs, lastReadUs + how.quietUs) : how.deadlineUs;
        const int64_t waitUs = until - clock_.nowUs();
        if (waitUs <= 0)
            return got;
        awaitInput(0, waitUs);
        const int take = std::min(arrivedCount(), how.room - got);
        bool stop = false;
        if (take > 0) {
            const int n = read(buffer + got, take);
            stop = how.stopByte >= 0 && std::find(buffer + got, buffer + got + n, how.stopByte) != buffer + got + n;
            got += n;
            lastReadUs = clock_.nowUs();
        }
        const int64_t now = clock_.nowUs();
        if (stop || got >= how.room || now >= how.deadlineUs || (how.quietUs > 0 && now - lastReadUs >= how.quietUs))
            return got;
    }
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
    auto copied = static_cast<size_t>(0);
    while (copied < static_cast<size_t>(count)) {
        const Turn turn = nextTurn();
        Run& run = incoming_[turn.run];
        const size_t take = std::min(turn.count, static_cast<size_t>(count) - copied);
        std::copy_n(run.bytes.begin() + static_cast<long>(run.next), take, buffer + copied);
        run.next += take;
        copied += take;
    }
    std::erase_if(incoming_, [](const Run& run) { return run.left() == 0; });
    counted_ -= count;  // arrivedCount() counted them this millisecond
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
    if (recordWrites_)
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
    Run run{firstLeavesMs, wireTimeMs(baud_, 1), std::vector<uint8_t>(bytes.begin(), bytes.end()), 0};
    if (run.atMs(0) <= static_cast<double>(clock_.nowMs()))
        countedAtMs_ = -1;  // some of it has arrived already
    incoming_.push_back(std::move(run));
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
    int readOn(Clock& clock, uint8_t* buffer, const ReadingOn& how, int64_t& lastReadUs) override
    {
        return line_.readOn(clock, buffer, how, lastReadUs);
    }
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
