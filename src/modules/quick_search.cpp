#include "modules/quick_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/link_lost.h"
#include "link/quick_probe.h"
#include "modules/module_replies.h"
#include "modules/quick_replies.h"
#include "platform/clock.h"

namespace rxq {
namespace {

// The quick search ends each exchange at its complete reply, whatever timing the link uses
// otherwise, and leaves the link's timing as it found it.
class EndRuleForTheSearch {
public:
    // Keeps the previous rule for the destructor, so every return from the search restores it, the
    // early one included.
    explicit EndRuleForTheSearch(LinkState& state) : state_(state), before_(state.replyEndRule)
    {
        state_.replyEndRule = true;
    }
    ~EndRuleForTheSearch() { state_.replyEndRule = before_; }
    EndRuleForTheSearch(const EndRuleForTheSearch&) = delete;
    EndRuleForTheSearch& operator=(const EndRuleForTheSearch&) = delete;

private:
    LinkState& state_;
    bool before_;
};

// The probing itself: what was found, or where the link was lost.
class Prober {
public:
    Prober(LinkContext& link, int last, const QuickSearchOptions& options)
        : link_(link), last_(last), options_(options), kind_(link.settings.converterKind),
          fastUs_(quickFastWaitUs(kind_, link.settings.baudIndex, kProbeLength)),
          carefulUs_(int64_t{quickCarefulWaitMs(kind_, link.settings.baudIndex, kProbeLength)} * 1000),
          quietUs_(int64_t{wireTimeMs(2, kBaudRates[static_cast<size_t>(std::clamp(link.settings.baudIndex, 0, 4))])} *
                   1000 + 1000),
          // The probes a late or garbled answer may have been on the wire with.
          window_(static_cast<int>((carefulUs_ + fastUs_ - 1) / fastUs_))
    {
    }

    // Every address at the fast pace, then the ones an answer may have hidden, carefully.
    bool run()
    {
        for (int address = 0; address <= last_; ++address) {
            if (!probe(address, fastUs_, false))
                return false;
            report(1, address);
        }
        // Late answers to the last probes.
        if (!listen(link_.clock.nowUs() + carefulUs_ - fastUs_, last_, false))
            return false;
        for (int address = 0; address <= last_; ++address) {
            for (int attempt = 0; suspect_[static_cast<size_t>(address)] && !found_[static_cast<size_t>(address)] && attempt < 2;
                 ++attempt) {
                suspect_[static_cast<size_t>(address)] = false;
                if (!probe(address, carefulUs_, true))
                    return false;
                report(2, address);
            }
        }
        return true;
    }

    // In address order; an address past the last probed is never found.
    std::vector<uint8_t> found() const
    {
        std::vector<uint8_t> out;
        for (int a = 0; a <= last_; ++a)
            if (found_[static_cast<size_t>(a)])
                out.push_back(static_cast<uint8_t>(a));
        return out;
    }
    int lostAt() const { return lostAt_; }
    // The $AAM answer heard for `address` right after its own probe, alone and in form, else empty.
    const std::vector<uint8_t>& nameReply(uint8_t address) const { return names_[address]; }

private:
    static constexpr int kProbeLength = 5;

    // Any other failure (a gateway send refused once) leaves the address silent, as it did the probe.
    bool lost(int result, int address)
    {
        if (!isLinkLost(result))
            return false;
        lostAt_ = address;
        return true;
    }

    bool probe(int address, int64_t waitUs, bool careful)
    {
        const CommandFrame frame = shortFrame('$', static_cast<uint8_t>(address), 'M');
        const int64_t sentAt = link_.clock.nowUs();
        if (lost(quickSend(link_, frame.data(), frame.length, heard_), address))
            return false;
        return listen(sentAt + waitUs, address, careful);
    }

    // Collects until the deadline (a careful probe: until its own answer is in), then while an
    // answer is coming in, up to the careful wait; then reads what was heard.
    bool listen(int64_t untilUs, int address, bool careful)
    {
        const int64_t limit = link_.clock.nowUs() + carefulUs_;
        // A careful probe looks at what it heard each time a line has ended, for its own answer.
        for (int64_t now = link_.clock.nowUs(); now < untilUs; now = link_.clock.nowUs()) {
            if (lost(quickListen(link_, heard_, untilUs, careful), address))
                return false;
            if (careful && answeredBy(address))
                break;
        }
        for (;;) {
            const bool midAnswer = !heard_.empty() && heard_.back() != kCarriageReturn;
            const int64_t now = link_.clock.nowUs();
            if (!midAnswer || now >= limit)
                break;
            const size_t before = heard_.size();
            if (lost(quickListen(link_, heard_, std::min(limit, now + quietUs_)), address))
                return false;
            if (heard_.size() == before)
                break;  // quiet for two bytes' time: a fragment
        }
        read(address, careful);
        return true;
    }

    static bool nameInForm(const std::vector<uint8_t>& reply, uint8_t address)
    {
        ModuleRecord module;
        module.address = address;
        return paramReplyInForm(Command::Name, ReplyView(reply), static_cast<int>(reply.size()), module);
    }

    // Noise without a CR can fill the buffer; it is looked through only once a line has ended.
    bool lineEnded() const
    {
        return !heard_.empty() && std::memchr(heard_.data(), kCarriageReturn, heard_.size()) != nullptr;
    }

    bool answeredBy(int address) const
    {
        if (!lineEnded())
            return false;
        const ProbeScan scan = scanProbeStream(heard_);
        return std::find(scan.answered.begin(), scan.answered.end(), address) != scan.answered.end();
    }

    // An answer from an address probed earlier came late: the probes since then may have met it on
    // the half-duplex bus. Noise: two drivers at once, the probes of the last window are in doubt.
    void read(int current, bool careful)
    {
        if (!lineEnded())
            return;
        const ProbeScan scan = scanProbeStream(heard_);
        for (size_t i = 0; i < scan.answered.size(); ++i) {
            const uint8_t a = scan.answered[i];
            if (a > current || a > last_) {
                doubt(current - window_, current, careful);
                continue;
            }
            foundCount_ += found_[a] ? 0 : 1;
            found_[a] = true;
            doubt(a + 1, current, careful);
            // The probe is the name read itself: an answer that met nothing on the bus (the module's
            // own, after its own probe, with nothing garbled) is kept for the parameter reads. A late
            // one may have shared the wire with a probe, so its module is asked again.
            if (a == current && !scan.garbled && nameInForm(scan.answers[i], a))
                names_[a] = scan.answers[i];
        }
        if (scan.garbled)
            doubt(current - window_, current, careful);
        heard_.erase(heard_.begin(), heard_.begin() + static_cast<std::ptrdiff_t>(scan.consumed));
    }

    void doubt(int from, int to, bool careful)
    {
        for (int a = std::max(from, 0); a <= std::min(to, last_); ++a)
            if (!found_[static_cast<size_t>(a)])
                suspect_[static_cast<size_t>(a)] = suspect_[static_cast<size_t>(a)] || !careful || a == to;
    }

    void report(int pass, int address)
    {
        if (!options_.onProgress)
            return;
        options_.onProgress({pass, address, foundCount_, foundCount_ > kMaxModules});
    }

    LinkContext& link_;
    int last_;
    const QuickSearchOptions& options_;
    ConverterKind kind_;
    int64_t fastUs_;
    int64_t carefulUs_;
    int64_t quietUs_;
    int window_;
    std::vector<uint8_t> heard_;
    std::array<bool, kLastSearchAddress + 1> found_{};
    std::array<bool, kLastSearchAddress + 1> suspect_{};
    int foundCount_ = 0;  // of found_, for the progress after every probe
    std::array<std::vector<uint8_t>, kLastSearchAddress + 1> names_;
    int lostAt_ = -1;
};

}  // namespace

QuickSearchOutcome runQuickSearch(LinkContext& link, ModuleTable& table, const QuickSearchOptions& options)
{
    const EndRuleForTheSearch endRule(link.state);
    const int last = std::clamp(options.lastAddress, 0, kLastSearchAddress);
    link.state.searchActive = true;
    table.moduleCount = 0;
    resetReceive(link);
    Prober prober(link, last, options);
    const bool completed = prober.run();
    if (!completed)
        closeLostLink(link);
    resetReceive(link);
    const int lostAt = completed ? -1 : prober.lostAt();
    std::vector<uint8_t> found = prober.found();
    std::sort(found.begin(), found.end());
    for (const uint8_t address : found) {
        if (table.moduleCount >= kMaxModules)
            break;
        table.slots[static_cast<size_t>(table.moduleCount++)].address = address;
    }
    if (lostAt >= 0) {
        link.state.searchActive = false;
        table.modulesReady = table.moduleCount > 0;
        return {SearchEnd::LinkLost, lostAt};
    }
    // From here on exactly the full search's end: its flags and its parameter reads, and its pause
    // unless the link skips idle pauses (the prober listened past the last probe's late answers).
    SearchEngine engine(link, table);
    for (const uint8_t address : found)
        engine.nameHeard(address, prober.nameReply(address));
    if (options.onReadProgress)
        engine.onReadProgress(options.onReadProgress);
    engine.completeAfterListening();
    if (engine.linkLost())
        return {SearchEnd::LinkLost, engine.lostAddress()};
    return {};
}

}  // namespace rxq
