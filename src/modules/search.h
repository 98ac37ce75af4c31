#pragma once
// The bus search: probing the 256 addresses, and the parameter read of every module found.
// SearchEngine is steppable so a dialog can probe one address per timer tick; runSearch drives the
// same engine in a loop for the command line and the tests.
#include <cstdint>
#include <functional>

#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq {

inline constexpr int kSearchTickMs = 10;
inline constexpr int kLastSearchAddress = 0xFF;
inline constexpr int kAfterLastProbeMs = 50;

enum class ProbeResult {
    Silent,       // no module answered
    Found,        // recorded in the next slot
    NotRecorded,  // a module answered but the table already holds kMaxModules
};

// Sends $AAM to address with the probe's reply length; records the address when the reply begins "!".
ProbeResult probeAddress(LinkContext& link, ModuleTable& table, uint8_t address);

// Reads identity, configuration, faults, counts, masks, work mode and numbering of one slot.
// 0 when every read succeeded, 1 when an exchange failed (the later reads were not made).
int readModuleParams(LinkContext& link, ModuleTable& table, int slot);

// Reads the numbering of channels 0..channelCount-1 with *AAn. 0, or 1 when an exchange failed.
int readSensorNumbers(LinkContext& link, ModuleTable& table, int slot, int channelCount);

struct SearchProgress {
    int address = 0;        // the address just probed
    int found = 0;          // moduleCount after it
    bool done = false;      // that was the last address
    bool tableFull = false; // some module answered that the table could not hold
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
    // The operator's stop or close. While probing: leave search timing, cancel a pending rescan,
    // and read the slots found so far, asking whether to retry a slot that fails. Without a search
    // having run: discard the table when a rescan was required.
    void stop(const RetryQuestion& ask);
    // Reads every slot in order; a failing slot is repeated while ask (if any) says so.
    void readAllParams(const RetryQuestion& ask);

private:
    void leaveProbing();

    LinkContext& link_;
    ModuleTable& table_;
    int searchAddress_ = 0;
    bool tableFull_ = false;
};

enum class SearchEnd { Completed, Stopped };

// Starts the engine and probes one address per kSearchTickMs tick, reporting after each; a
// progress callback returning false stops the search there (the found slots are still read).
SearchEnd runSearch(SearchEngine& engine, platform::Clock& clock,
                    const std::function<bool(const SearchProgress&)>& onProgress, const RetryQuestion& ask = {});

}  // namespace rxq
