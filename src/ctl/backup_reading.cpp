/*
 * Turns checked reads of a live bus into the backup structures. A single read attempt either
 * yields a whole module or a silent entry with the reason, and a bounded loop repeats attempts
 * that may have failed through noise. The bus-wide read first settles its targets, probing for
 * them when none are named, then sends each through that loop. A lost link travels outward through
 * the shared `linkLost` flag and stops further reads, so callers must check it before relying on
 * the result.
 */
#include "ctl/backup_reading.h"

#include <algorithm>
#include <cstdio>
#include <chrono>

#include "backup/numbering_read.h"
#include "backup/unit_listing.h"
#include "ctl/change_commands.h"
#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "ctl/search_command.h"
#include "readout/unit_readout.h"
#include "ctl/watch_command.h"
#include "link/exchange.h"
#include "modules/module_replies.h"
#include "modules/search.h"
#include "modules/search_dialog.h"

namespace rxq::ctl {

namespace {

// Whole module reads at most, when one of its reads is lost on a noisy bus.
constexpr int kModuleReads = 3;

// One attempt at a whole module, in the order parameters, numbering, type codes, listings. A
// failure at one step discards what the earlier steps read, so a backup entry is never half
// filled. `retry` tells the caller whether another attempt makes sense.
backup::ModuleBackup readOnce(CtlBus& bus, int address, bool& linkLost, bool& retry, ModuleRecord* record)
{
    retry = false;
    UnitReadout r(bus);
    const int code = readModule(address, r);
    if (code == kExitLinkLost) {
        linkLost = true;
        return backup::silentModule(address, "the link was lost");
    }
    if (code != kExitOk) {
        // A module that is not there at all is not asked again.
        retry = r.table->moduleCount > 0;
        return backup::silentModule(address, retry ? "did not answer every read in form" : "did not answer");
    }
    ModuleRecord& m = r.table->slots[0];
    // From here the module has answered its parameter reads, so a failure in the numbering, the
    // codes or the listings is worth another attempt.
    retry = true;
    if (const auto problem = backup::readNumbersInForm(bus.link(), m, linkLost))
        return backup::silentModule(address, *problem);
    const auto codes = agreedTypeCodes(bus.link(), m.address, linkLost);
    if (!codes)
        return backup::silentModule(address, linkLost ? "the link was lost" : "no two $AA2 reads in form agreed");
    backup::ListingOutcome listed = backup::listModuleUnits(bus.link(), *r.table, 0);
    if (!listed.ok) {
        linkLost = listed.linkLost;
        return backup::silentModule(address, listed.problem);
    }
    retry = false;
    // Written only after every read succeeded, so a failed attempt leaves the caller's record as
    // it was.
    if (record)
        *record = m;
    return backup::moduleBackupOf(m, codes->baudCode, std::move(listed.channels));
}

}  // namespace

// Duplicates are dropped and the order typed is kept: `01,12,01` gives 01H and 12H.
std::optional<std::vector<int>> backupAddresses(const std::string& text)
{
    if (text == "all" || text == "ALL")
        return std::vector<int>{};
    std::vector<int> out;
    for (int a : parseAddressList(text))
        if (std::find(out.begin(), out.end(), a) == out.end())
            out.push_back(a);
    // Text that yields no address must not come back as an empty list, because an empty list means
    // the whole bus.
    if (out.empty())
        return std::nullopt;
    return out;
}

backup::ModuleBackup readModuleBackup(CtlBus& bus, int address, bool& linkLost, ModuleRecord* record)
{
    backup::ModuleBackup got;
    bool retry = false;
    for (int read = 0; read < kModuleReads; ++read) {
        got = readOnce(bus, address, linkLost, retry, record);
        // Stops on success, on a lost link, or when nothing answered at all; otherwise up to
        // kModuleReads attempts are made.
        if (got.answered || linkLost || !retry)
            break;
    }
    // A lost link is not reported here; the flag leaves that to the caller.
    if (!got.answered && !linkLost)
        std::fprintf(stderr, "rxqctl: module %02XH: %s\n", address, got.problem.c_str());
    return got;
}

backup::BusBackup readBusBackup(const CtlOptions& options, CtlBus& bus, const std::vector<int>& addresses,
                                bool progress, bool& linkLost)
{
    backup::BusBackup out;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    out.time = timeJson(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()).get<std::string>();
    // The rate comes from the link's own index when it lies in 0..4, otherwise from the rate given
    // in the options.
    out.bus = {bus.description, bus.link().settings.baudIndex >= 0 && bus.link().settings.baudIndex < 5
                                    ? kBaudRates[static_cast<size_t>(bus.link().settings.baudIndex)]
                                    : options.baud,
               bus.throughGateway ? "gateway" : options.converter};
    std::vector<int> targets = addresses;
    if (targets.empty()) {
        // Every address probed as the search probes it; only those that answer are read.
        auto table = std::make_unique<ModuleTable>();
        LinkContext& link = bus.link();
        // Set for the length of the probing and cleared on both ways out, the lost link and the
        // normal end.
        link.state.searchActive = true;
        const int64_t startedMs = link.clock.nowMs();
        for (int a = 0; a <= kLastSearchAddress; ++a) {
            const ProbeResult probed = probeAddress(link, *table, static_cast<uint8_t>(a));
            if (probed == ProbeResult::LinkLost) {
                link.state.searchActive = false;
                linkLost = true;
                if (progress)
                    std::fprintf(stderr, "\n");
                return out;
            }
            // Any answer other than Silent makes the address a target, even if its reply was not a
            // proper one; the checked reads decide later.
            if (probed != ProbeResult::Silent)
                targets.push_back(a);
            if (progress) {
                // Addresses start at 0, so after address `a` there are `a + 1` probes done out of
                // kLastSearchAddress + 1.
                const int left = searchTimeLeftMs(a + 1, link.clock.nowMs() - startedMs, kLastSearchAddress + 1);
                std::fprintf(stderr, "\r%s ", searchBarLine(a, static_cast<int>(targets.size()), left).c_str());
            }
            link.clock.sleepMs(kSearchTickMs);
        }
        link.state.searchActive = false;
        link.clock.sleepMs(kAfterLastProbeMs);
        if (progress)
            std::fprintf(stderr, "\n");
    }
    for (size_t i = 0; i < targets.size(); ++i) {
        // The carriage return rewrites the same line, and the trailing blanks cover what a longer
        // earlier line left behind.
        if (progress)
            std::fprintf(stderr, "\rreading module %zu of %zu (%02XH)          ", i + 1, targets.size(),
                         static_cast<unsigned>(targets[i]));
        // The entry is stored before the link is checked, so the module being read when the link
        // went is still listed with its reason.
        out.modules.push_back(readModuleBackup(bus, targets[i], linkLost));
        if (linkLost)
            break;
    }
    if (progress && !targets.empty())
        std::fprintf(stderr, "\n");
    return out;
}

}  // namespace rxq::ctl
