/*
 * Reads one module and its units over an already open bus, turning failures into an exit code and
 * an operator line on stderr. readModule probes the address, reads parameters and numbering into
 * slot 0 of the table, and has adoptModule derive the channel kinds from that record. pathOf then
 * chooses the listing or value reader by model and channel, so listUnits, readUnits and unitNumber
 * need an adopted module. They share the state in UnitReadout: the IDs, the running count of
 * malformed replies, and the channel, which readUnits may change.
 */
#include "readout/unit_readout.h"

#include <cstdio>

#include "link/exchange.h"
#include "link/reply_end.h"
#include "modules/format_text.h"
#include "modules/module_replies.h"
#include "modules/search.h"
#include "readout/checked_reads.h"
#include "readout/exit_code.h"
#include "sensordata/channel_kinds.h"
#include "sensordata/id_listings.h"
#include "sensordata/module_groups.h"
#include "sensordata/value_readers.h"

namespace rxq {

namespace {

// Which listing and value reader serve a request. None arises only for a channel of a mixed module
// that is marked neither as sensor nor as ITU.
enum class Path { Sensor, Itu, Mixed, Fixed6183, None };

// Stays inside this file: failure turns it into kExitNoAnswer, so it never leaves as exit code 4,
// which means kExitUsage.
constexpr int kMalformed = 4;  // beside the listings' and readers' own results

Path pathOf(const UnitReadout& r)
{
    const ModuleRecord& m = r.table->slots[0];
    const int c = r.channel;
    // Only a mixed module is decided channel by channel, from the kinds adoptModule worked out;
    // for the others the model alone settles the path. The channel is used as an index here, so it
    // must be kAllChannels or a real channel number.
    if (isMixedModule(m)) {
        if (c == kAllChannels)
            return Path::Mixed;
        if (r.units->sensorChannel[static_cast<size_t>(c)])
            return Path::Sensor;
        return r.units->ituChannel[static_cast<size_t>(c)] ? Path::Itu : Path::None;
    }
    if (isItuModule(m))
        return Path::Itu;
    if (isHumidityIoModule(m))
        return Path::Fixed6183;
    return Path::Sensor;
}

int failure(const UnitReadout& r, int result, const char* what)
{
    const int address = r.table->slots[0].address;
    // Tested before the result, because a lost link makes a reader's own result meaningless and
    // has its own exit code.
    if (isLinkLost(r.cx.lastExchange)) {
        std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", r.bus.lostLine().c_str(), address);
        return kExitLinkLost;
    }
    if (result == kMalformed)
        std::fprintf(stderr, "rxqctl: module %02XH sent a malformed reply to the %s\n", address, what);
    else if (result == 1 || (result == 2 && r.cx.lastExchange >= 0))
        std::fprintf(stderr, "rxqctl: module %02XH has no units on that channel\n", address);
    else if (result == 3)
        std::fprintf(stderr, "rxqctl: module %02XH refused the %s\n", address, what);
    else
        std::fprintf(stderr, "rxqctl: module %02XH did not answer the %s\n", address, what);
    return kExitNoAnswer;
}

// The numbering of the module in slot 0, each reply in form; an exit code with the stderr line.
int readNumbersInForm(UnitReadout& r, int channels)
{
    const ModuleRecord& m = r.table->slots[0];
    const CheckedNumbering got = checkedNumbering(r.bus.link(), r.table->slots[0], channels);
    r.malformedReplies += got.outOfForm;
    // A lost link also sets failedChannel, so it must be tested first or it would be reported as a
    // silent module.
    if (got.linkLost) {
        std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", r.bus.lostLine().c_str(), m.address);
        return kExitLinkLost;
    }
    if (got.failedChannel >= 0) {
        std::fprintf(stderr, "rxqctl: module %02XH %s the *%02X%d read in %d tries\n", m.address,
                     got.answered ? "gave no reply in form to" : "did not answer", m.address, got.failedChannel,
                     kParamReads);
        return kExitNoAnswer;
    }
    return kExitOk;
}

// Reads the parameters of the module in slot 0, each reply taken only in form; an exit code with
// the stderr line printed.
int readParamsInForm(UnitReadout& r)
{
    ModuleRecord& m = r.table->slots[0];
    LinkContext& link = r.bus.link();
    // The order of these reads matters: whether a read applies, its reply layout and its form
    // check are all given m as the earlier reads have filled it.
    for (const ParamRead& read : paramReads()) {
        if (!readFor(read, m))
            continue;
        // What decides the model, the layout and the sizes of every later reply must be read the
        // same twice.
        const int agreeing = read.decidesLayout ? 2 : 1;
        const auto form = [&](const ReplyView& reply, int received) {
            return paramReplyInForm(read.which, reply, received, m, link.state.replyOffset);
        };
        const ReplyLayoutGuard layout(link.state, paramReplyLayout(read.which, m));
        const CheckedReply got = checkedReply(link, shortFrame('$', m.address, read.command), read.which, form,
                                              agreeing);
        r.malformedReplies += got.outOfForm;
        if (got.linkLost) {
            std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", r.bus.lostLine().c_str(), m.address);
            return kExitLinkLost;
        }
        if (!got.bytes) {
            // Three failures are told apart: no reply at all, replies of which no two in form
            // agreed, and, where one would have been enough, none in form.
            const char* what = got.answered == 0 ? "did not answer" : agreeing > 1 ? "gave no two agreeing replies in form to"
                                                                                         : "gave no reply in form to";
            std::fprintf(stderr, "rxqctl: module %02XH %s the $%02X%c read in %d tries\n", m.address, what, m.address,
                         read.command, kParamReads);
            return kExitNoAnswer;
        }
        // Decoded only once the reply is accepted, so a failed read adds nothing to the record,
        // though the fields of earlier reads stay.
        read.decode(m, ReplyView(*got.bytes));
    }
    // Numbering comes after the parameters because checkedNumbering sizes each reply by the
    // channel's sensor count in the record.
    for (const NumberingRead& read : numberingReads(m)) {
        if (const int code = readNumbersInForm(r, read.channels); code != kExitOk)
            return code;
        // The numbers stay in the record, but with the flag down unitNumber gives -1 for them on
        // the sensor path.
        if (read.clearsLoaded)
            m.numbersLoaded = false;
    }
    return kExitOk;
}

int listOnce(UnitReadout& r)
{
    int result = 0;
    switch (pathOf(r)) {
    case Path::Sensor: result = listChannelIds(r.cx, r.channel, nullptr, &r.ids); break;
    case Path::Itu: result = listItuIds(r.cx, r.channel, nullptr, &r.ids); break;
    case Path::Mixed: result = listMixedIds(r.cx, nullptr, &r.ids); break;
    // There is no ID list to ask for, so this succeeds without an exchange and r.ids stays as the
    // caller emptied it.
    case Path::Fixed6183: return 0;
    case Path::None: return 1;
    }
    // A malformed list counts only when the listing itself succeeded; otherwise its own result
    // says more about the failure.
    if (result == 0 && r.ids.malformed) {
        ++r.malformedReplies;
        return kMalformed;
    }
    return result;
}

}  // namespace

// The ID of unit i as hex text, or empty when the index is past the list or the ID failed its CRC,
// so a damaged ID is never shown as a unit's.
std::string unitId(const UnitReadout& r, size_t i)
{
    if (i >= r.ids.records.size() || (i < r.ids.crcOk.size() && r.ids.crcOk[i] == false))
        return {};
    return idHex(r.ids.records[i]);
}

// The kind comes from the table that matches the request: one list for all channels, or the
// channel's own. An index beyond that table gives 0.
uint8_t decodedKind(const UnitReadout& r, size_t i)
{
    if (i >= static_cast<size_t>(kAllUnits))
        return 0;
    if (r.channel >= kAllChannels)
        return r.units->allSensorKind[i];
    return i < static_cast<size_t>(kUnitsPerChannel) ? r.units->sensorKind[static_cast<size_t>(r.channel)][i] : 0;
}

// Takes "all", "ALL" or a single digit 0 to 7, so "3" gives 3 while "8", "03" and "All" give
// nullopt.
std::optional<int> parseChannel(const std::string& text)
{
    if (text == "all" || text == "ALL")
        return kAllChannels;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '7')
        return text[0] - '0';
    return std::nullopt;
}

int readModule(int address, UnitReadout& r)
{
    // The probe first, so a module that is not there is told apart from one that stopped halfway.
    r.table->moduleCount = 0;
    r.table->slots[0] = {};  // nothing kept from a read that stopped halfway
    const ProbeResult probed = probeAddress(r.bus.link(), *r.table, static_cast<uint8_t>(address));
    if (probed == ProbeResult::LinkLost) {
        std::fprintf(stderr, "rxqctl: %s while reading module %02XH\n", r.bus.lostLine().c_str(), address);
        return kExitLinkLost;
    }
    if (probed != ProbeResult::Found) {
        std::fprintf(stderr, "rxqctl: module %02XH did not answer on the %s\n", address, r.bus.tried().c_str());
        return kExitNoAnswer;
    }
    if (const int code = readParamsInForm(r); code != kExitOk)
        return code;
    adoptModule(r, r.table->slots[0]);
    return kExitOk;
}

// Repeats the whole read only while the module gives no answer; success or a lost link ends it at
// once. The stop flag is looked at before each read, so if it is already set, nothing is sent and
// the result is kExitNoAnswer.
int readModuleRetrying(int address, UnitReadout& r, const std::atomic<bool>& stop)
{
    int code = kExitNoAnswer;
    for (int read = 0; read < kListingReads && code == kExitNoAnswer && !stop; ++read)
        code = readModule(address, r);
    return code;
}

// Makes m the table's only module, whether just read or supplied by the caller. readModule passes
// slot 0 itself, so the first assignment may copy the record onto itself. The channel kinds must
// be updated from slot 0 after that copy.
void adoptModule(UnitReadout& r, const ModuleRecord& m)
{
    r.table->slots[0] = m;
    r.table->moduleCount = 1;
    r.table->currentModule = 0;
    updateChannelKinds(r.table->slots[0], *r.units);
    r.units->selectedChannel = r.channel;
}

bool hasSensorChannels(const UnitReadout& r) { return pathOf(r) != Path::Fixed6183; }

int listUnits(UnitReadout& r)
{
    int result = 0;
    for (int read = 0; read < kListingReads; ++read) {
        r.ids = {};
        result = listOnce(r);
        // Only a malformed list or one with unsound IDs is worth another read. A lost link, a
        // refusal or an empty channel ends the loop at once.
        if (isLinkLost(r.cx.lastExchange) || (result != 0 && result != kMalformed) || (result == 0 && r.ids.idsSound()))
            break;
    }
    if (result != 0)
        return failure(r, result, "ID list");
    if (r.ids.idsSound())
        return kExitOk;
    for (size_t i = 0; i < r.ids.records.size(); ++i)
        if (r.ids.crcOk[i] == false)
            std::fprintf(stderr, "rxqctl: module %02XH: the ID %s of unit %zu fails its CRC in %d reads; it is no unit\n",
                         r.table->slots[0].address, idHex(r.ids.records[i]).c_str(), i, kListingReads);
    return kExitNoAnswer;
}

int readUnits(UnitReadout& r, ValueListing& out)
{
    out = {};
    int result = 0;
    switch (pathOf(r)) {
    case Path::Sensor: result = readSensorValues(r.cx, r.channel, nullptr, nullptr, &out); break;
    case Path::Itu: result = readItuValues(r.cx, r.channel, nullptr, nullptr, &out); break;
    case Path::Mixed: result = readMixedValues(r.cx, nullptr, nullptr, &out); break;
    case Path::Fixed6183:
        // Channel 3 holding two DS18B20, whatever channel was asked for.
        r.table->slots[0].channelSensorCount[3] = 2;
        // The change outlasts this call: decodedKind for units 0 and 1 then looks at channel 3 and
        // finds 0x28, the DS18B20 family code.
        r.channel = 3;
        r.units->sensorKind[3][0] = r.units->sensorKind[3][1] = 0x28;
        result = readSensorValues(r.cx, 3, nullptr, nullptr, &out);
        break;
    case Path::None: result = 1; break;
    }
    // Overrides whatever the reader returned and drops the values already taken, so the caller
    // gets none from a damaged reply. failure still puts a lost link first.
    if (out.malformed) {
        ++r.malformedReplies;
        result = kMalformed;
        out = {};
    }
    return result == 0 ? kExitOk : failure(r, result, "value read");
}

// The number the module itself gives a unit, or -1 when there is none to show. ITU channels use
// the record directly; sensor channels also need numbersLoaded, and on a storage humidity model
// only channel 0 qualifies.
int unitNumber(const UnitReadout& r, int index)
{
    const ModuleRecord& m = r.table->slots[0];
    if (r.channel >= kAllChannels || index < 0 || index >= kMaxNumbersPerChannel)
        return -1;
    const Path p = pathOf(r);
    if (p == Path::Itu || (p == Path::Sensor && m.numbersLoaded && !(isStorageHumidityModel(m.modelCode) && r.channel > 0)))
        return m.sensorNumbers[static_cast<size_t>(r.channel)][static_cast<size_t>(index)];
    return -1;
}

std::string implausibleValue(const ValueLine& u)
{
    // A reading already marked as failed needs no second objection, so it returns empty, just as a
    // plausible value does.
    if (readingFailed(u.reading))
        return {};
    if (std::string why = impossibleValue(u.kind, u.bytes, u.reading); !why.empty())
        return why;
    return nearFailureForm(u.bytes) ? "one bit from the failure form" : std::string();
}

}  // namespace rxq
