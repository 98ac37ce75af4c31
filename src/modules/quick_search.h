#pragma once
// The quick search, opt-in beside the full one: every address probed once at the fast pace, what
// comes back collected and told apart by its address digits, so a late answer counts for its own
// address; the probes a late or garbled answer may have met on the half-duplex bus are made again,
// one at a time, with the careful wait (a module up to 30 ms late behind a USB latency timer); then
// the modules found read as the full search reads them, every exchange ending at its complete reply
// (the end rule), but for the name of a module whose answer to its own probe (the name read itself)
// came whole and in form with nothing beside it. It trades some certainty for time: a module that drops its one
// answer is missed, where the full search's second transmission would have found it.
#include <cstdint>
#include <functional>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "modules/search.h"

namespace rxq {

struct QuickSearchProgress {
    int pass = 1;        // 1: every address; 2: the ones in doubt again, carefully
    int address = 0;     // the address just probed
    int found = 0;       // modules found so far
    bool tableFull = false;
};

struct QuickSearchOptions {
    int lastAddress = kLastSearchAddress;  // both passes stop after this address
    std::function<void(const QuickSearchProgress&)> onProgress;
    SearchEngine::ReadProgress onReadProgress;  // during the parameter reads
};

struct QuickSearchOutcome {
    SearchEnd end = SearchEnd::Completed;  // Completed or LinkLost
    int lostAddress = -1;                  // where the link was lost
};

// Records an address whose module answered "!" with its own address digits, whichever probe the
// answer followed (so a late answer is never taken for the next address's). The table holds the modules in address
// order, as the full search leaves it; modulesReady as the full search sets it. A lost link ends
// the search at once, as it ends the full one: the table keeps the modules found so far.
QuickSearchOutcome runQuickSearch(LinkContext& link, ModuleTable& table, const QuickSearchOptions& options = {});

}  // namespace rxq
