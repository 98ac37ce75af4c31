/*
 * Repeats a module read until enough well-formed replies carry the same bytes, and builds the
 * numbering read of a whole module on that. checkedReply does the exchanges and hands back a copy
 * of the agreed bytes; checkedNumbering calls it channel by channel and decodes each reply into
 * the module record. It stops at the first channel that fails, so the channels before it keep
 * their new numbers.
 */
#include "readout/checked_reads.h"

#include <algorithm>

#include "link/exchange.h"
#include "link/idle_pause.h"
#include "modules/search.h"
#include "platform/clock.h"

namespace rxq {

CheckedReply checkedReply(LinkContext& link, const CommandFrame& frame, Command which, const ReplyCheck& form,
                          int agreeing, int units)
{
    CheckedReply out;
    std::vector<std::vector<uint8_t>> seen;
    for (int read = 0; read < kParamReads; ++read) {
        resetReceive(link);
        const int result = exchangeCommand(link, frame.length, frame.data(),
                                           commandInfo(which).reply.of(link.state.replyOffset, units));
        std::optional<std::vector<uint8_t>> bytes;
        if (result >= 0) {
            ++out.answered;
            const int received = result - link.state.replyOffset;
            const ReplyView reply = replyIn(link.state);
            if (received > 0 && received <= kRxBufferSize && form(reply, received)) {
                // Copied out, since the receive state is reset just below, before the replies are
                // compared.
                bytes.emplace();
                bytes->reserve(static_cast<size_t>(received));
                for (size_t i = 0; i < static_cast<size_t>(received); ++i)
                    bytes->push_back(reply.at(i));
            } else {
                ++out.outOfForm;
            }
        }
        resetReceive(link);
        if (isLinkLost(result)) {
            out.linkLost = true;
            return out;
        }
        if (!bytes)
            continue;
        seen.push_back(std::move(*bytes));
        // With two agreeing, replies A, B, A succeed at the third read, while A, B, C end without
        // bytes. A reply out of form uses up a read but is never compared.
        if (std::count(seen.begin(), seen.end(), seen.back()) >= agreeing) {
            out.bytes = seen.back();
            return out;
        }
    }
    return out;
}

CheckedNumbering checkedNumbering(LinkContext& link, ModuleRecord& module, int channels)
{
    CheckedNumbering out;
    module.numbersLoaded = false;
    module.numbersRead.fill(0);
    for (int ch = 0; ch < std::min(channels, kChannels); ++ch) {
        const int count = module.channelSensorCount[static_cast<size_t>(ch)];
        // A channel without sensors is not asked; its numbers are zeroed so that none from an
        // earlier read remain.
        if (count == 0) {
            module.sensorNumbers[static_cast<size_t>(ch)].fill(0);
            continue;
        }
        const uint8_t address = module.address;
        const auto form = [&](const ReplyView& reply, int received) {
            return numberingInForm(reply, received, address, count) || refusalInForm(reply, received, address);
        };
        const CheckedReply got = checkedReply(link, channelFrame('*', address, ch), Command::Numbering, form, 1, count);
        out.outOfForm += got.outOfForm;
        out.linkLost = got.linkLost;
        if (got.linkLost || !got.bytes) {
            // Set for a lost link too, so callers test linkLost first.
            out.failedChannel = ch;
            out.answered = got.answered > 0;
            return out;
        }
        decodeNumbering(module, ch, ReplyView(*got.bytes));
        idlePause(link, kPollPauseMs, "pause after a numbering read");
    }
    return out;
}

}  // namespace rxq
