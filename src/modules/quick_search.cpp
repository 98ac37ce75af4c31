/*
 * Finds modules with short probes in two passes, then hands the filled table to a SearchEngine for
 * the parameter reads. Answers are gathered in a list and written to the table only after the
 * passes, sorted, because finds of the second pass arrive out of address order. searchActive stays
 * set from the first probe until a lost link or the engine's complete() clears it. The end rule
 * guard is created before the engine and so covers the reads as well as the probes.
 */
#include "modules/quick_search.h"

#include <algorithm>
#include <vector>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/quick_probe.h"
#include "modules/module_replies.h"

namespace rxq {
namespace {

enum class Probe { Silent, Answered, LinkLost };

Probe quickProbe(LinkContext& link, uint8_t address)
{
    resetReceive(link);
    const CommandFrame frame = shortFrame('$', address, 'M');
    const int result =
        quickProbeExchange(link, frame.length, frame.data(), commandInfo(Command::Probe).reply.of(0));
    // Judged before the second resetReceive, because the view looks straight into the receive
    // buffer.
    const bool answered = result > 0 && replyFrom(replyIn(link.state), kAccepted, address);
    resetReceive(link);
    if (isLinkLost(result))
        return Probe::LinkLost;
    return answered ? Probe::Answered : Probe::Silent;
}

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

}  // namespace

QuickSearchOutcome runQuickSearch(LinkContext& link, ModuleTable& table, const QuickSearchOptions& options)
{
    const EndRuleForTheSearch endRule(link.state);
    // A negative limit becomes 0, so address 0 is still probed.
    const int last = std::clamp(options.lastAddress, 0, kLastSearchAddress);
    std::vector<uint8_t> found;
    std::vector<uint8_t> silent;
    link.state.searchActive = true;
    table.moduleCount = 0;
    // Counts answers, not slots: with 70 answers it reports 70 and a full table, and later the 64
    // lowest addresses are stored.
    auto report = [&](int pass, int address) {
        if (options.onProgress)
            options.onProgress({pass, address, static_cast<int>(found.size()), static_cast<int>(found.size()) > kMaxModules});
    };
    int lostAt = -1;
    for (int address = 0; address <= last && lostAt < 0; ++address) {
        const auto a = static_cast<uint8_t>(address);
        const Probe probe = quickProbe(link, a);
        // A lost address also lands in silent, but lostAt then keeps the second pass from running.
        if (probe == Probe::LinkLost)
            lostAt = address;
        (probe == Probe::Answered ? found : silent).push_back(a);
        report(1, address);
    }
    for (size_t i = 0; i < silent.size() && lostAt < 0; ++i) {
        const Probe probe = quickProbe(link, silent[i]);
        if (probe == Probe::LinkLost)
            lostAt = silent[i];
        if (probe == Probe::Answered)
            found.push_back(silent[i]);
        report(2, silent[i]);
    }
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
    // From here on exactly the full search's end: its pause, its flags and its parameter reads.
    SearchEngine engine(link, table);
    if (options.onReadProgress)
        engine.onReadProgress(options.onReadProgress);
    // start() is not called on this engine, since it would empty the table just filled.
    engine.complete();
    if (engine.linkLost())
        return {SearchEnd::LinkLost, engine.lostAddress()};
    return {};
}

}  // namespace rxq
