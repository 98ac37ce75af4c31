#pragma once
// The bus search: probing the 256 addresses, and the parameter read of every module found.
// SearchEngine is steppable so a dialog can probe one address per timer tick; runSearch drives the
// same engine in a loop for the command line and the tests.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq {

inline constexpr int kSearchTickMs = 10;
inline constexpr int kLastSearchAddress = 0xFF;
inline constexpr int kAfterLastProbeMs = 50;
// readModuleParams and readSensorNumbers: the link was lost (the later reads were not made).
inline constexpr int kReadLinkLost = 2;

enum class ProbeResult {
    Silent,       // no module answered
    Found,        // recorded in the next slot
    NotRecorded,  // a module answered but the table already holds kMaxModules
    LinkLost,     // the link itself failed (isLinkLost)
};

// Sends $AAM to address with the probe's reply length; records the address when the reply begins "!".
ProbeResult probeAddress(LinkContext& link, ModuleTable& table, uint8_t address);

// Reads identity, configuration, faults, counts, masks, work mode and numbering of one slot.
// 0 when every read succeeded, 1 when an exchange failed (the later reads were not made),
// kReadLinkLost when it failed because the link was lost. A `nameReply` already heard from the
// module (its $AAM answer, in form) is decoded in the place of the name read instead of asking again.
int readModuleParams(LinkContext& link, ModuleTable& table, int slot, std::span<const uint8_t> nameReply = {});

// Reads the numbering of channels 0..channelCount-1 with *AAn. 0, or 1 when an exchange failed,
// kReadLinkLost when the link was lost.
int readSensorNumbers(LinkContext& link, ModuleTable& table, int slot, int channelCount);

struct SearchProgress {
    int address = 0;        // the address just probed
    int found = 0;          // moduleCount after it
    bool done = false;      // that was the last address
    bool tableFull = false; // some module answered that the table could not hold
    bool linkLost = false;  // the link was lost at this address: the search has ended, no reads follow
};

// Asked when a slot's parameters could not be read after a stop: true to try that slot again.
using RetryQuestion = std::function<bool(int slot, uint8_t address)>;

class SearchEngine {
public:
    SearchEngine(LinkContext& link, ModuleTable& table);
    ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // Empties the table and switches the exchange to search timing; the next probe is address 0.
    void start();
    bool probing() const;
    int nextAddress() const { return searchAddress_; }
    // Probes the next address. After the probe of 0xFF, progress.done is set: call complete().
    SearchProgress probeNext();
    // The automatic end after the last address: pause, leave search timing, mark the table ready
    // when it holds modules (clear it otherwise) and read every slot without questions.
    void complete();
    // The same end where the caller has listened to the bus after the last probe until a late
    // answer would have come: the pause is then one nothing on the bus asks for (an idle pause).
    void completeAfterListening();
    // The operator's stop or close. While probing: leave search timing, cancel a pending rescan,
    // and read the slots found so far, asking whether to retry a slot that fails. Without a search
    // having run: discard the table when a rescan was required.
    void stop(const RetryQuestion& ask);
    // Reads every slot in order; a failing slot is repeated while ask (if any) says so. A lost
    // link ends the reads there, without a question.
    void readAllParams(const RetryQuestion& ask);

    // Whether the link was lost during the probes or the reads, and the address reached then.
    bool linkLost() const { return lostAddress_ >= 0; }
    int lostAddress() const { return lostAddress_; }
    // Where the parameter reads have got: the slot being read and how many there are.
    using ReadProgress = std::function<void(int slot, int count)>;
    void onReadProgress(ReadProgress report) { readProgress_ = std::move(report); }
    // The module at `address` already gave its $AAM answer, in form: the reads take its name from
    // it instead of asking again.
    void nameHeard(uint8_t address, std::vector<uint8_t> reply) { namesHeard_[address] = std::move(reply); }

private:
    void leaveProbing();

    LinkContext& link_;
    ModuleTable& table_;
    int searchAddress_ = 0;
    bool tableFull_ = false;
    int lostAddress_ = -1;
    ReadProgress readProgress_;
    std::array<std::vector<uint8_t>, kLastSearchAddress + 1> namesHeard_;
};

enum class SearchEnd { Completed, Stopped, LinkLost };

// Starts the engine and probes one address per kSearchTickMs tick, reporting after each; a
// progress callback returning false stops the search there (the found slots are still read).
// LinkLost when the link was lost while probing or reading: the slots found so far stay.
SearchEnd runSearch(SearchEngine& engine, platform::Clock& clock,
                    const std::function<bool(const SearchProgress&)>& onProgress, const RetryQuestion& ask = {});

}  // namespace rxq
