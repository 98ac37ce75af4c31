/*
 * Lists the units of one module channel by channel and builds the ChannelBackup entries from them.
 * For each channel listingOf picks the kind of ID listing, listModuleUnits repeats it until two
 * results agree, and numberOf adds the numbers already held in the module's record. IO units are
 * read separately, after the channel's other units. The first channel that cannot be listed ends
 * the run.
 */
#include "backup/unit_listing.h"

#include <memory>

#include "io/io_exchanges.h"
#include "link/exchange.h"
#include "sensordata/channel_kinds.h"
#include "sensordata/id_listings.h"
#include "sensordata/id_records.h"

namespace rxq::backup {

namespace {

enum class Listing { Sensors, Itu, None };

// The order of the tests matters: a mixed module is decided per channel, with the sensor flag
// winning over the ITU flag, before the whole-module ITU test and the sensor default are reached.
Listing listingOf(const ModuleRecord& m, const SensorTables& t, int ch)
{
    if (isHumidityIoModule(m))
        return Listing::None;  // two fixed sensors, no list
    if (isMixedModule(m))
        return t.sensorChannel[static_cast<size_t>(ch)] ? Listing::Sensors
               : t.ituChannel[static_cast<size_t>(ch)]  ? Listing::Itu
                                                        : Listing::None;
    if (isItuModule(m))
        return Listing::Itu;
    return channelIdsEmpty(m, ch) ? Listing::None : Listing::Sensors;
}

// The number the module keeps for unit i of the channel, where it keeps one.
std::optional<int> numberOf(const ModuleRecord& m, Listing listing, int ch, size_t i)
{
    const size_t c = static_cast<size_t>(ch);
    // With 3 numbers read on a channel, units 0 to 2 can have one and unit 3 on has none.
    if (i >= m.numbersRead[c])
        return std::nullopt;
    // Applies to sensor listings only: numbersLoaded must be set, and a storage humidity model has
    // numbers on channel 0 alone. ITU units skip this test and need only numbersRead.
    if (listing == Listing::Sensors && !(m.numbersLoaded && !(isStorageHumidityModel(m.modelCode) && ch > 0)))
        return std::nullopt;
    return m.sensorNumbers[c][i];
}

std::string channelProblem(int ch, const std::string& why) { return "channel " + std::to_string(ch) + ": " + why; }

}  // namespace

ListingOutcome listModuleUnits(LinkContext& link, ModuleTable& table, int slot)
{
    ListingOutcome out;
    table.currentModule = slot;
    // A copy, so the counts and numbers used below stay fixed whatever the listing calls do to the
    // slot.
    const ModuleRecord m = table.slots[static_cast<size_t>(slot)];
    auto units = std::make_unique<SensorTables>();
    // The tables are new, so this must run before listingOf reads their channel flags.
    updateChannelKinds(m, *units);
    SensorDataContext cx{link, table, *units, nullptr};
    for (int ch = 0; ch < kChannels; ++ch) {
        ChannelBackup channel;
        channel.channel = ch;
        const Listing listing = listingOf(m, *units, ch);
        if (listing != Listing::None && m.channelSensorCount[static_cast<size_t>(ch)] > 0) {
            std::vector<IdListing> inForm;
            const IdListing* agreed = nullptr;
            // Replies A, B, A agree on the third read; A, B, C, D use up all four and fail. A
            // malformed or failed read also costs one of the four.
            for (int read = 0; read < kListingReads && !agreed; ++read) {
                IdListing ids;
                units->selectedChannel = ch;
                const int result = listing == Listing::Sensors ? listChannelIds(cx, ch, nullptr, &ids)
                                                               : listItuIds(cx, ch, nullptr, &ids);
                if (isLinkLost(cx.lastExchange)) {
                    out.linkLost = true;
                    out.problem = channelProblem(ch, "the link was lost");
                    return out;
                }
                if (result != 0 || ids.malformed)
                    continue;
                // Only the records are compared, and the CRC results are then taken from the
                // earlier listing. The pointer into inForm stays valid because nothing is pushed
                // once a match is found.
                for (const IdListing& earlier : inForm)
                    if (earlier.records == ids.records)
                        agreed = &earlier;
                if (!agreed)
                    inForm.push_back(std::move(ids));
            }
            if (!agreed) {
                out.problem = channelProblem(ch, "no two ID listings in form agreed in " + std::to_string(kListingReads) +
                                                     " reads");
                return out;
            }
            for (size_t i = 0; i < agreed->records.size(); ++i) {
                UnitBackup u;
                u.id = agreed->records[i];
                u.crcOk = i < agreed->crcOk.size() ? agreed->crcOk[i] : std::nullopt;
                u.kind = i < static_cast<size_t>(kUnitsPerChannel) ? units->sensorKind[static_cast<size_t>(ch)][i] : 0;
                u.number = numberOf(m, listing, ch, i);
                channel.units.push_back(u);
            }
        }
        if (isIoUnitModule(m) && m.channelItuCount[static_cast<size_t>(ch)] > 0) {
            const int count = cappedUnitCount(m.channelItuCount[static_cast<size_t>(ch)]);
            int result = -1;
            std::vector<rxq::UnitId> ids;
            // Unlike the ID listings, one result that is not negative is enough here. The list is
            // emptied before each try so that a failed one leaves nothing behind.
            for (int read = 0; read < kListingReads && result < 0; ++read) {
                ids.clear();
                result = readIoUnitIds(link, m.address, ch, count, ids);
                if (isLinkLost(result)) {
                    out.linkLost = true;
                    out.problem = channelProblem(ch, "the link was lost");
                    return out;
                }
            }
            if (result < 0) {
                out.problem = channelProblem(ch, "no IO unit listing in form");
                return out;
            }
            channel.ioUnits.assign(ids.begin(), ids.end());
        }
        // Channels without units are left out, so a position in out.channels is not a channel
        // number; use the entry's channel field.
        if (!channel.units.empty() || !channel.ioUnits.empty())
            out.channels.push_back(std::move(channel));
    }
    // Set only here: after a failure ok stays false even though out.channels may hold the earlier
    // channels.
    out.ok = true;
    return out;
}

}  // namespace rxq::backup
