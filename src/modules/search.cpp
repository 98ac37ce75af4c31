#include "modules/search.h"

#include <algorithm>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/idle_pause.h"
#include "link/reply_end.h"
#include "modules/module_replies.h"
#include "platform/clock.h"

namespace rxq {

namespace {

int exchangeFrame(LinkContext& link, const CommandFrame& frame, int replyLength)
{
    return exchangeCommand(link, frame.length, frame.data(), replyLength);
}

// 1 for a failed exchange, kReadLinkLost when the link went with it.
int readFailure(int result)
{
    return isLinkLost(result) ? kReadLinkLost : 1;
}

// One $AA<c> read: exchange, then decode on success. 0, or the readFailure of the exchange.
template <typename Decode>
int readProperty(LinkContext& link, const ModuleRecord& module, char command, Command which, Decode decode)
{
    int replyLength = commandInfo(which).reply.of(link.state.replyOffset);
    const ReplyLayoutGuard layout(link.state, paramReplyLayout(which, module));
    int result = exchangeFrame(link, shortFrame('$', module.address, command), replyLength);
    if (result < 0) {
        resetReceive(link);
        return readFailure(result);
    }
    decode(replyIn(link.state));
    resetReceive(link);
    return 0;
}

bool validSlot(const ModuleTable& table, int slot)
{
    // The min keeps a moduleCount above kMaxModules from admitting a slot past the end of the
    // array.
    return slot >= 0 && slot < std::min(table.moduleCount, kMaxModules);
}

}  // namespace

ProbeResult probeAddress(LinkContext& link, ModuleTable& table, uint8_t address)
{
    resetReceive(link);
    int result = exchangeFrame(link, shortFrame('$', address, 'M'), commandInfo(Command::Probe).reply.of(0));
    ProbeResult outcome = isLinkLost(result) ? ProbeResult::LinkLost : ProbeResult::Silent;
    // A reply with any other lead character leaves the outcome at Silent.
    if (result > 0 && replyIn(link.state).begins(kAccepted)) {
        // With 64 slots taken, the next module to answer is reported as NotRecorded, which keeps
        // it distinct from silence.
        if (table.moduleCount < kMaxModules) {
            table.slots[static_cast<size_t>(table.moduleCount)].address = address;
            ++table.moduleCount;
            outcome = ProbeResult::Found;
        } else {
            outcome = ProbeResult::NotRecorded;
        }
    }
    resetReceive(link);
    return outcome;
}

int readSensorNumbers(LinkContext& link, ModuleTable& table, int slot, int channelCount)
{
    if (!validSlot(table, slot))
        return 1;
    ModuleRecord& module = table.slots[static_cast<size_t>(slot)];
    module.numbersLoaded = false;
    module.numbersRead.fill(0);
    for (int ch = 0; ch < std::min(channelCount, kChannels); ++ch) {
        int count = module.channelSensorCount[static_cast<size_t>(ch)];
        if (count == 0) {
            module.sensorNumbers[static_cast<size_t>(ch)].fill(0);
            continue;
        }
        resetReceive(link);
        int replyLength = commandInfo(Command::Numbering).reply.of(link.state.replyOffset, count);
        if (int result = exchangeFrame(link, channelFrame('*', module.address, ch), replyLength); result < 0)
            return readFailure(result);
        decodeNumbering(module, ch, replyIn(link.state));
        idlePause(link, kPollPauseMs, "pause after a numbering read");
    }
    resetReceive(link);
    return 0;
}

int readModuleParams(LinkContext& link, ModuleTable& table, int slot, std::span<const uint8_t> nameReply)
{
    if (!validSlot(table, slot))
        return 1;
    ModuleRecord& module = table.slots[static_cast<size_t>(slot)];
    resetReceive(link);

    for (const ParamRead& p : paramReads()) {
        if (!readFor(p, module))
            continue;
        if (p.which == Command::Name && !nameReply.empty()) {
            p.decode(module, ReplyView(nameReply));
            continue;
        }
        if (const int failed = readProperty(link, module, p.command, p.which,
                                            [&](const ReplyView& r) { p.decode(module, r); }))
            return failed;
    }

    int result = 0;
    for (const NumberingRead& read : numberingReads(module)) {
        if (result == kReadLinkLost)
            break;
        result = readSensorNumbers(link, table, slot, read.channels);
        if (read.clearsLoaded)
            module.numbersLoaded = false;
    }
    return result;
}

SearchEngine::SearchEngine(LinkContext& link, ModuleTable& table) : link_(link), table_(table)
{
}

SearchEngine::~SearchEngine()
{
    // Never leave the exchange in search timing behind a search that was abandoned.
    link_.state.searchActive = false;
}

// The lost address is reset to -1 and not 0, because 0 is a valid bus address.
void SearchEngine::start()
{
    searchAddress_ = 0;
    tableFull_ = false;
    lostAddress_ = -1;
    table_.moduleCount = 0;
    link_.state.searchActive = true;
}

bool SearchEngine::probing() const
{
    return link_.state.searchActive;
}

SearchProgress SearchEngine::probeNext()
{
    SearchProgress progress;
    progress.address = searchAddress_;
    const ProbeResult probed = probeAddress(link_, table_, static_cast<uint8_t>(searchAddress_));
    // Once set, the flag holds until the next start(), so every later progress report repeats it.
    if (probed == ProbeResult::NotRecorded)
        tableFull_ = true;
    progress.found = table_.moduleCount;
    progress.tableFull = tableFull_;
    if (probed == ProbeResult::LinkLost) {
        // Nothing more can be read: keep what was found, and let the caller say why it ended.
        lostAddress_ = searchAddress_;
        leaveProbing();
        progress.linkLost = true;
        return progress;
    }
    // The address stays at 0xFF after the last probe: a step to 256 would become 0 in the uint8_t
    // cast and probe the first address again. Probing remains on until the caller ends it.
    progress.done = searchAddress_ >= kLastSearchAddress;
    if (!progress.done)
        ++searchAddress_;
    return progress;
}

void SearchEngine::leaveProbing()
{
    link_.state.searchActive = false;
    // A search that found nothing leaves no usable table, whatever an earlier search found.
    table_.modulesReady = table_.moduleCount > 0;
}

void SearchEngine::complete()
{
    // The pause runs with searchActive still set; the flag is cleared before the reads, so they do
    // not run in search timing.
    link_.clock.sleepMs(kAfterLastProbeMs);
    leaveProbing();
    searchAddress_ = 0;
    readAllParams({});
}

void SearchEngine::completeAfterListening()
{
    idlePause(link_, kAfterLastProbeMs, "pause after the last probe");
    leaveProbing();
    searchAddress_ = 0;
    readAllParams({});
}

void SearchEngine::stop(const RetryQuestion& ask)
{
    if (probing()) {
        // From here the table holds what this search found, so a rescan requested earlier no
        // longer applies.
        leaveProbing();
        table_.rescanRequired = false;
        readAllParams(ask);
        return;
    }
    link_.state.searchActive = false;
    if (table_.rescanRequired)
        table_.clear();
}

void SearchEngine::readAllParams(const RetryQuestion& ask)
{
    for (int slot = 0; slot < table_.moduleCount; ++slot) {
        if (readProgress_)
            readProgress_(slot, table_.moduleCount);
        int result;
        const uint8_t address = table_.slots[static_cast<size_t>(slot)].address;
        while ((result = readModuleParams(link_, table_, slot, namesHeard_[address])) == 1) {
            if (!ask || !ask(slot, table_.slots[static_cast<size_t>(slot)].address))
                break;
        }
        if (result == kReadLinkLost) {
            lostAddress_ = table_.slots[static_cast<size_t>(slot)].address;
            return;
        }
    }
}

SearchEnd runSearch(SearchEngine& engine, platform::Clock& clock,
                    const std::function<bool(const SearchProgress&)>& onProgress, const RetryQuestion& ask)
{
    engine.start();
    for (;;) {
        clock.sleepMs(kSearchTickMs);
        SearchProgress progress = engine.probeNext();
        // The callback is called before any of the endings is considered, so it also sees the
        // report of a lost link or of the last address.
        bool goOn = !onProgress || onProgress(progress);
        if (progress.linkLost)
            return SearchEnd::LinkLost;
        // Tested before goOn: a stop requested at address 0xFF still ends as a completed search,
        // because no address is left to probe.
        if (progress.done) {
            engine.complete();
            return engine.linkLost() ? SearchEnd::LinkLost : SearchEnd::Completed;
        }
        if (!goOn) {
            engine.stop(ask);
            return engine.linkLost() ? SearchEnd::LinkLost : SearchEnd::Stopped;
        }
    }
}

}  // namespace rxq
