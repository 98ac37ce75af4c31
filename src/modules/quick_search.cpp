#include "modules/quick_search.h"

#include <algorithm>
#include <vector>

#include "link/commands.h"
#include "link/exchange.h"
#include "link/quick_probe.h"
#include "modules/module_replies.h"

namespace rxq {
namespace {

bool quickProbe(LinkContext& link, uint8_t address)
{
    resetReceive(link);
    const CommandFrame frame = shortFrame('$', address, 'M');
    const int result =
        quickProbeExchange(link, frame.length, frame.data(), commandInfo(Command::Probe).reply.of(0));
    const ReplyView reply = replyIn(link.state);
    const auto digits = formatAddressDigits(address);
    const bool answered = result > 0 && reply.begins(kAccepted) && reply.character(1) == digits[0] &&
                          reply.character(2) == digits[1];
    resetReceive(link);
    return answered;
}

}  // namespace

void runQuickSearch(LinkContext& link, ModuleTable& table, StorageAlarmParams& alarms,
                    const QuickSearchOptions& options)
{
    const int last = std::clamp(options.lastAddress, 0, kLastSearchAddress);
    std::vector<uint8_t> found;
    std::vector<uint8_t> silent;
    link.state.searchActive = true;
    table.moduleCount = 0;
    auto report = [&](int pass, int address) {
        if (options.onProgress)
            options.onProgress({pass, address, static_cast<int>(found.size()), static_cast<int>(found.size()) > kMaxModules});
    };
    for (int address = 0; address <= last; ++address) {
        const auto a = static_cast<uint8_t>(address);
        (quickProbe(link, a) ? found : silent).push_back(a);
        report(1, address);
    }
    for (const uint8_t address : silent) {
        if (quickProbe(link, address))
            found.push_back(address);
        report(2, address);
    }
    std::sort(found.begin(), found.end());
    for (const uint8_t address : found) {
        if (table.moduleCount >= kMaxModules)
            break;
        table.slots[static_cast<size_t>(table.moduleCount++)].address = address;
    }
    // From here on exactly the full search's end: its pause, its flags and its parameter reads.
    SearchEngine engine(link, table, alarms);
    engine.onSlotRead(options.onSlotRead);
    engine.complete();
}

}  // namespace rxq
