#include "backup/numbering_read.h"

#include <algorithm>
#include <vector>

#include "link/commands.h"
#include "link/exchange.h"

namespace rxq::backup {

namespace {

// The highest number a module keeps for a sensor, or an ITU unit's address.
constexpr int kHighestNumber = 64;

bool numbersInForm(const ReplyView& reply, int received, uint8_t address, int count)
{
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
    m.numbersRead.fill(0);
    m.numbersLoaded = false;
    for (const NumberingRead& read : numberingReads(m)) {
        for (int ch = 0; ch < std::min(read.channels, kChannels); ++ch) {
            const size_t c = static_cast<size_t>(ch);
            const int count = std::min<int>(m.channelSensorCount[c], kMaxNumbersPerChannel);
            if (count == 0)
                continue;
            const CommandFrame frame = channelFrame('*', m.address, ch);
            std::vector<std::vector<uint8_t>> seen;
            std::optional<std::vector<uint8_t>> agreed;
            for (int attempt = 0; attempt < kNumberingReads && !agreed; ++attempt) {
                resetReceive(link);
                const int got = exchangeCommand(link, frame.length, frame.data(),
                                                commandInfo(Command::Numbering).reply.of(link.state.replyOffset, count));
                if (isLinkLost(got)) {
                    resetReceive(link);
                    linkLost = true;
                    return "the link was lost";
                }
                const int received = got - link.state.replyOffset;
                const ReplyView reply = replyIn(link.state);
                if (got >= 0 && received > 0 && received <= kRxBufferSize &&
                    numbersInForm(reply, received, m.address, count)) {
                    std::vector<uint8_t> numbers;
                    for (int i = 0; i < count; ++i)
                        numbers.push_back(reply.at(5 + static_cast<size_t>(i)));
                    if (std::find(seen.begin(), seen.end(), numbers) != seen.end())
                        agreed = numbers;
                    else
                        seen.push_back(std::move(numbers));
                }
                resetReceive(link);
            }
            if (!agreed)
                return "no two numbering reads in form agreed on channel " + std::to_string(ch);
            std::copy(agreed->begin(), agreed->end(), m.sensorNumbers[c].begin());
            m.numbersRead[c] = static_cast<uint8_t>(count);
            m.numbersLoaded = true;
        }
        if (read.clearsLoaded)
            m.numbersLoaded = false;
    }
    return std::nullopt;
}

}  // namespace rxq::backup
