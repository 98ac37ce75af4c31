/*
 * Reads a module's sensor numbers channel by channel and stores them in its ModuleRecord.
 * numberingReads names the reads to make; checkedReply sends each one and lets numbersInForm judge
 * the replies, and the bytes are copied only once it returns some. A failure ends the whole run,
 * but channels finished before it keep their numbers in the record.
 */
#include "backup/numbering_read.h"

#include <algorithm>

#include "link/commands.h"
#include "link/exchange.h"
#include "readout/checked_reads.h"

namespace rxq::backup {

namespace {

// The highest number a module keeps for a sensor, or an ITU unit's address.
constexpr int kHighestNumber = 64;

bool numbersInForm(const ReplyView& reply, int received, uint8_t address, int count)
{
    // The form comes first because the loop reads from byte 5 on: a count of 3 needs bytes 5 to 7.
    if (!numberingInForm(reply, received, address, count))
        return false;
    for (int i = 0; i < count; ++i)
        if (reply.at(5 + static_cast<size_t>(i)) > kHighestNumber)
            return false;
    return true;
}

}  // namespace

std::optional<std::string> readNumbersInForm(LinkContext& link, ModuleRecord& m, bool& linkLost)
{
    // Cleared before any exchange, so a failure cannot leave an earlier run's counts standing.
    // sensorNumbers keeps its old bytes; numbersRead tells how many of them hold.
    m.numbersRead.fill(0);
    m.numbersLoaded = false;
    for (const NumberingRead& read : numberingReads(m)) {
        for (int ch = 0; ch < std::min(read.channels, kChannels); ++ch) {
            const size_t c = static_cast<size_t>(ch);
            const int count = std::min<int>(m.channelSensorCount[c], kMaxNumbersPerChannel);
            if (count == 0)
                continue;
            const uint8_t address = m.address;
            const auto form = [&](const ReplyView& reply, int received) {
                return numbersInForm(reply, received, address, count);
            };
            // The same numbers twice, so one flipped bit off a noisy bus is never kept.
            const CheckedReply got = checkedReply(link, channelFrame('*', address, ch), Command::Numbering, form, 2, count);
            if (got.linkLost) {
                linkLost = true;
                return "the link was lost";
            }
            if (!got.bytes)
                return "no two numbering reads in form agreed on channel " + std::to_string(ch);
            const ReplyView reply(*got.bytes);
            for (int i = 0; i < count; ++i)
                m.sensorNumbers[c][static_cast<size_t>(i)] = reply.at(5 + static_cast<size_t>(i));
            m.numbersRead[c] = static_cast<uint8_t>(count);
            m.numbersLoaded = true;
        }
        // Runs after the read's channels, so numbersLoaded can end false while numbersRead holds
        // counts.
        if (read.clearsLoaded)
            m.numbersLoaded = false;
    }
    return std::nullopt;
}

}  // namespace rxq::backup
