/*
 * Simulates a serial line on a virtual clock: bytes wait in incoming_ as runs with computed
 * arrival times, and the clock decides which of them a reader can see. write() queues the optional
 * echo and hands the frame to the far end, whose answers return through inject() and queue().
 * queue() keeps the runs in arrival order without overlap, which lets the counting and reading
 * code walk them front to back. The arrived count is cached per millisecond, so code that changes
 * incoming_ must correct or invalidate it. FakeSerialPorts lends a path's line to one holder at a
 * time.
 */
#include "platform/fake_serial_line.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Ten bits go on the wire for each byte, so at 9600 baud one byte takes about 1.04 ms and twelve
// take 12.5 ms. A rate of zero or less gives no delay.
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
    // Only switching on can be refused, and a refusal leaves the current mode as it was; an empty
    // string means success.
    if (on && !rs485Offered_)
        return "the kernel's RS-485 mode was refused (TIOCSRS485: Inappropriate ioctl for device)";
    kernelRs485_ = on;
    return {};
}

bool FakeSerialLine::configure(int baud)
{
    // Another rate, or a forced failure, leaves baud_ unchanged, so later bytes keep the previous
    // pace.
    static constexpr int kRates[] = {2400, 4800, 9600, 19200, 38400};
    if (failConfigure_ || std::find(std::begin(kRates), std::end(kRates), baud) == std::end(kRates))
        return false;
    baud_ = baud;
    return true;
}

void FakeSerialLine::setRts(bool on) { rts_ = on; }

void FakeSerialLine::setDtr(bool on) { dtr_ = on; }

// Drops only what has arrived by now. Bytes still on the wire stay queued and arrive later at
// their old times.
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

// Gives the index of the first byte that has not arrived, never below next. For a run leaving at
// 100 ms with 1.04 ms per byte, the time 105 gives 4: the fourth byte came at about 104.2 and the
// fifth comes at about 105.2.
size_t FakeSerialLine::Run::arrivedBy(double nowMs) const
{
    if (arrivals.empty() && perByteMs > 0) {
        // Evenly spaced: the count from the time, then put right where rounding put it off by one.
        const double due = std::floor((nowMs - firstLeavesMs) / perByteMs);
        size_t i = due <= static_cast<double>(next)           ? next
                   : due >= static_cast<double>(bytes.size()) ? bytes.size()
                                                                : static_cast<size_t>(due);
        while (i > next && atMs(i - 1) > nowMs)
            --i;
        while (i < bytes.size() && atMs(i) <= nowMs)
            ++i;
        return i;
    }
    // Merged runs carry a separate time for each byte, so the index is found by binary search; the
    // times must be in ascending order.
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
    // Asked several times a step (the count, the read, the wait): the clock has not moved between.
    if (countedAtMs_ == clock_.nowMs())
        return counted_;
    const double now = static_cast<double>(clock_.nowMs());
    size_t count = 0;
    for (const Run& run : incoming_) {
        const size_t arrived = run.arrivedBy(now);
        count += arrived - run.next;
        if (arrived < run.bytes.size())
            break;  // the later runs arrive after this one's rest
    }
    countedAtMs_ = clock_.nowMs();
    counted_ = static_cast<int>(count);
    return counted_;
}

// Counts the unread bytes including those still on the wire, unlike arrivedCount().
int FakeSerialLine::pendingBytes() const
{
    size_t count = 0;
    for (const Run& run : incoming_)
        count += run.left();
    return static_cast<int>(count);
}

// Finds when unread byte n, counted from 0, arrives, whether that is past or future. With 3 and 4
// bytes left in two runs, n = 5 is the third unread byte of the second run; a number beyond the
// queue gives nullopt.
std::optional<double> FakeSerialLine::arrivalOf(int n) const
{
    if (n < 0)
        return std::nullopt;
    auto i = static_cast<size_t>(n);
    for (const Run& run : incoming_) {
        if (i < run.left())
            return run.atMs(run.next + i);
        i -= run.left();
    }
    return std::nullopt;
}

int FakeSerialLine::queuedInput() { return gone_ ? -1 : arrivedCount(); }

// Bytes arrive only as the clock moves, and a caller looking once a millisecond first sees byte
// `queued` (the one that makes the count exceed `queued`) at the millisecond it has arrived by: the
// clock goes there, or to the timeout, in one step.
int FakeSerialLine::awaitInput(int queued, int64_t timeoutUs)
{
    if (timeoutUs > 0) {
        int64_t next = INT64_MAX;
        // Rounded up because the clock counts whole milliseconds: a byte arriving at 104.2 is
        // first seen at 105.
        if (const std::optional<double> at = arrivalOf(queued))
            next = static_cast<int64_t>(std::ceil(*at));
        // The timeout is rounded up as well, so 1500 us waits at most 2 ms and a short timeout
        // still moves the clock.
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
        // The wait ends at the deadline or when the line has been quiet long enough, whichever is
        // earlier. With the last read at 100000 us, quietUs 5000 and a deadline of 300000, that is
        // 105000.
        const int64_t until =
            how.quietUs > 0 ? std::min(how.deadlineUs, lastReadUs + how.quietUs) : how.deadlineUs;
        const int64_t waitUs = until - clock_.nowUs();
        if (waitUs <= 0)
            return got;
        awaitInput(0, waitUs);
        // Asking for no more than has arrived keeps read() from waiting, so the time limits stay
        // under this loop's control.
        const int take = std::min(arrivedCount(), how.room - got);
        bool stop = false;
        if (take > 0) {
            const int n = read(buffer + got, take);
            // Bytes read together with the stop byte stay in the buffer and in the returned count,
            // even those behind it.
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
    // Waits for all n bytes but only for a limited time, then returns what is there: 8 bytes are
    // given 34 ms.
    const int64_t deadline = clock_.nowMs() + 3LL * n + 10;
    while (arrivedCount() < n && clock_.nowMs() < deadline) {
        int64_t until = deadline;
        // Looked up again on each pass, since observers may queue more bytes while the clock
        // sleeps.
        if (const std::optional<double> at = arrivalOf(n - 1))
            until = std::min(until, static_cast<int64_t>(std::ceil(*at)));
        clock_.sleepMs(std::max<int64_t>(until - clock_.nowMs(), 1));
    }
    const int count = std::min(arrivedCount(), n);
    auto copied = 0;
    for (Run& run : incoming_) {
        // count covers only arrived bytes and the runs are in arrival order, so this never copies
        // a byte still on the wire.
        const auto take = static_cast<int>(std::min(run.left(), static_cast<size_t>(count - copied)));
        std::copy_n(run.bytes.begin() + static_cast<long>(run.next), take, buffer + copied);
        run.next += static_cast<size_t>(take);
        copied += take;
        if (copied == count)
            break;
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
    // The echo is queued before the far end answers, so an echoed byte comes first if both arrive
    // at the same moment. The clock does not move during a write.
    if (echo_)
        queue(static_cast<double>(now), bytes);
    if (farEnd_) {
        // The far end is told when the last byte reaches it, rounded up: 8 bytes at 9600 baud take
        // 8.33 ms, so a write at 100 arrives at 109.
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
    // The pace is fixed here, so a later change of rate does not move bytes already queued.
    Run run{firstLeavesMs, wireTimeMs(baud_, 1), std::vector<uint8_t>(bytes.begin(), bytes.end()), {}, 0};
    // The queued runs this one overlaps: those whose last byte comes after its first.
    const double first = run.atMs(0);
    if (first <= static_cast<double>(clock_.nowMs()))
        countedAtMs_ = -1;  // some of it has arrived already
    const double last = run.atMs(run.bytes.size() - 1);
    size_t from = incoming_.size();
    while (from > 0 && incoming_[from - 1].atMs(incoming_[from - 1].bytes.size() - 1) > first)
        --from;
    // Of theirs, the bytes that arrive by its last one are merged with it; the later ones stay
    // where they are, behind it.
    size_t to = from;
    size_t taken = 0;
    for (; to < incoming_.size(); ++to) {
        const size_t by = incoming_[to].arrivedBy(last);
        taken += by - incoming_[to].next;
        if (by < incoming_[to].bytes.size())
            break;
    }
    const auto at = incoming_.begin() + static_cast<long>(from);
    // No queued byte falls inside the new run's span, so it goes in whole and keeps its even
    // spacing.
    if (taken == 0) {
        incoming_.insert(at, std::move(run));
        return;
    }
    // Theirs in arrival order, then its own, each byte with its arrival; then the two merged, the
    // one queued first first where two arrive together.
    const size_t total = taken + run.bytes.size();
    std::vector<double> times(total);
    std::vector<uint8_t> order(total);
    size_t k = 0;
    for (size_t r = from; k < taken; ++r) {
        Run& queued = incoming_[r];
        const size_t by = queued.arrivedBy(last);
        // Advancing next takes these bytes out of their old run; a run that also holds later bytes
        // keeps just those.
        for (; queued.next < by; ++queued.next, ++k) {
            times[k] = queued.atMs(queued.next);
            order[k] = queued.bytes[queued.next];
        }
    }
    for (size_t j = 0; j < run.bytes.size(); ++j, ++k) {
        times[k] = run.firstLeavesMs + run.perByteMs * static_cast<double>(j + 1);
        order[k] = run.bytes[j];
    }
    Run merged;
    merged.arrivals.resize(total);
    merged.bytes.resize(total);
    size_t e = 0;
    size_t i = taken;
    for (size_t m = 0; m < total; ++m) {
        // e walks the earlier bytes and i the new ones. Earlier times 101 and 103 with new times
        // 102 and 103 give 101, 102, the earlier 103, then the new 103.
        const size_t pick = i == total || (e < taken && times[e] <= times[i]) ? e++ : i++;
        merged.arrivals[m] = times[pick];
        merged.bytes[m] = order[pick];
    }
    // The runs used up by the merge give way to it.
    incoming_.insert(incoming_.erase(at, incoming_.begin() + static_cast<long>(to)), std::move(merged));
}

namespace {

// What FakeSerialPorts hands out: forwards to the registered line and releases it when destroyed.
class HeldLine final : public SerialDevice {
public:
    // The flag is shared with the port entry, so destroying this handle frees the path for the
    // next open(). The line is only referenced and must outlive the handle.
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

// Registering a known path again swaps its line and lifts an earlier denial, but leaves the held
// flag alone.
void FakeSerialPorts::add(const std::string& path, FakeSerialLine& line)
{
    Entry* e = find(path);
    if (!e)
        e = &entries_.emplace_back();
    e->path = path;
    e->line = &line;
    e->error = SerialOpenError::None;
}

// A line already registered stays with the entry, so present() still lists a denied port; a path
// known only by its denial is not listed.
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
    // A denial is reported ahead of busy, and only successful opens are recorded in opened_.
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

// An unknown path counts as not open.
bool FakeSerialPorts::isOpen(const std::string& path) const
{
    const Entry* e = find(path);
    return e && *e->held;
}

}  // namespace platform
