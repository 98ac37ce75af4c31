#include "link/reply_end.h"

#include <algorithm>
#include <cstddef>

#include "link/commands.h"
#include "link/link_state.h"

namespace rxq {
namespace {

constexpr uint8_t kRefused = '?';
constexpr size_t kNoCr = static_cast<size_t>(-1);
// The counts layouts with raw bytes (6184, 5786) hold their last count at character 20; the text
// layout of the 6183 ends with its CR at 19, after sixteen hex digits.
constexpr size_t kCountsRawEnd = 20;
constexpr size_t kCountsTextEnd = 19;
constexpr size_t kNumberingHead = 5;    // ">", two characters, 0x00, L
constexpr size_t kOutputByteReply = 5;  // "!", AA, the byte, CR

bool isLead(uint8_t b) { return b == kAccepted || b == kDataFollows || b == kRefused; }

bool isHexDigit(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F'); }

// Index of the first CR at or after `from`, or npos.
size_t crFrom(std::span<const uint8_t> reply, size_t from)
{
    for (size_t i = from; i < reply.size(); ++i)
        if (reply[i] == kCarriageReturn)
            return i;
    return kNoCr;
}

// The reply's length up to and with its CR after the lead, or 0 while it has none.
size_t endAtCr(std::span<const uint8_t> reply)
{
    const size_t cr = crFrom(reply, 1);
    return cr == kNoCr ? 0 : cr + 1;
}

size_t countsEnd(std::span<const uint8_t> reply)
{
    for (size_t i = crFrom(reply, kCountsTextEnd); i != kNoCr; i = crFrom(reply, i + 1)) {
        if (i >= kCountsRawEnd)
            return i + 1;
        if (std::all_of(reply.begin() + 3, reply.begin() + static_cast<std::ptrdiff_t>(i), isHexDigit))
            return i + 1;
    }
    return 0;
}

// At least `length` bytes: the reply ends there.
size_t endAtLength(std::span<const uint8_t> reply, size_t length) { return reply.size() >= length ? length : 0; }

char dataLead(ReplyForm form) { return form == ReplyForm::OutputByte ? kAccepted : kDataFollows; }

}  // namespace

ReplyForm replyForm(std::span<const uint8_t> frame)
{
    if (frame.size() < 4)
        return ReplyForm::Text;
    const size_t n = frame.size();
    const uint8_t command = frame[3];
    switch (frame[0]) {
    case '$':
        return command == '6' ? ReplyForm::Counts : ReplyForm::Text;
    case '&':
        return command == '9' ? ReplyForm::Text : ReplyForm::Data;  // &AA9: the reset confirmation
    case '#':
    case '~':
        return ReplyForm::Data;
    case '^':
        return n == kShortFrameLength ? ReplyForm::Data : ReplyForm::Text;  // 7 bytes: a number download
    case '*':
        return ReplyForm::Numbering;
    case '/':
        return n == kShortFrameLength ? ReplyForm::OutputByte : ReplyForm::Text;
    default:
        return ReplyForm::Text;
    }
}

size_t replyEnd(std::span<const uint8_t> frame, int echoOffset, int expectedLength, std::span<const uint8_t> received)
{
    if (received.size() >= static_cast<size_t>(kRxBufferSize))
        return received.size();
    const size_t offset = static_cast<size_t>(std::max(echoOffset, 0));
    size_t lead = offset;
    while (lead < received.size() && !isLead(received[lead]))
        ++lead;
    if (lead >= received.size())
        return 0;
    const std::span<const uint8_t> reply = received.subspan(lead);
    const size_t end = [&]() -> size_t {
        const ReplyForm form = replyForm(frame);
        if (form == ReplyForm::Text || reply[0] == kRefused)
            return endAtCr(reply);
        if (form == ReplyForm::Counts)
            return countsEnd(reply);
        if (reply[0] != static_cast<uint8_t>(dataLead(form)))
            return endAtCr(reply);
        const size_t expected = static_cast<size_t>(std::max(expectedLength - static_cast<int>(offset), 1));
        switch (form) {
        case ReplyForm::Numbering:
            // Its length is known once its count byte is there.
            if (reply.size() < kNumberingHead)
                return 0;
            return endAtLength(reply, reply[3] == 0x00 ? kNumberingHead + reply[4] + 1 : expected);
        case ReplyForm::OutputByte:
            return endAtLength(reply, kOutputByteReply);
        default:
            // #AA0 on a 6183 answers its input byte alone: ">", AA, the byte, CR.
            if (frame[0] == '#' && frame[3] == '0' && expected > kOutputByteReply && reply.size() >= kOutputByteReply &&
                reply[kOutputByteReply - 1] == kCarriageReturn)
                return kOutputByteReply;
            return endAtLength(reply, expected);
        }
    }();
    return end == 0 ? 0 : lead + end;
}

bool replyComplete(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                   std::span<const uint8_t> received)
{
    return replyEnd(frame, echoOffset, expectedLength, received) != 0;
}

}  // namespace rxq
