#pragma once
// The quick search, opt-in beside the full one: every address probed once with the quick probe's
// short wait, the addresses that stayed silent probed a second time, then the modules found read
// exactly as the full search reads them, every exchange ending at its complete reply (the end
// rule). It trades certainty for time: a module slower to answer
// than the quick wait is missed, where the full search would have found it.
#include <cstdint>
#include <functional>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "modules/search.h"

namespace rxq {

struct QuickSearchProgress {
    int pass = 1;        // 1: every address; 2: the silent ones again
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

// Records an address whose probe the module answered with "!" and its own address digits (so a
// late answer is never taken for the next address's). The table holds the modules in address
// order, as the full search leaves it; modulesReady as the full search sets it. A lost link ends
// the search at once, as it ends the full one: the table keeps the modules found so far.
QuickSearchOutcome runQuickSearch(LinkContext& link, ModuleTable& table, const QuickSearchOptions& options = {});

}  // namespace rxq
