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

bool endsAtCr(std::span<const uint8_t> reply) { return crFrom(reply, 1) != kNoCr; }

bool countsComplete(std::span<const uint8_t> reply)
{
    for (size_t i = crFrom(reply, kCountsTextEnd); i != kNoCr; i = crFrom(reply, i + 1)) {
        if (i >= kCountsRawEnd)
            return true;
        if (std::all_of(reply.begin() + 3, reply.begin() + static_cast<std::ptrdiff_t>(i), isHexDigit))
            return true;
    }
    return false;
}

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

bool replyComplete(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                   std::span<const uint8_t> received)
{
    if (received.size() >= static_cast<size_t>(kRxBufferSize))
        return true;
    const size_t offset = static_cast<size_t>(std::max(echoOffset, 0));
    size_t lead = offset;
    while (lead < received.size() && !isLead(received[lead]))
        ++lead;
    if (lead >= received.size())
        return false;
    const std::span<const uint8_t> reply = received.subspan(lead);
    const ReplyForm form = replyForm(frame);
    if (form == ReplyForm::Text || reply[0] == kRefused)
        return endsAtCr(reply);
    if (form == ReplyForm::Counts)
        return countsComplete(reply);
    if (reply[0] != static_cast<uint8_t>(dataLead(form)))
        return endsAtCr(reply);
    const size_t expected = static_cast<size_t>(std::max(expectedLength - echoOffset, 1));
    switch (form) {
    case ReplyForm::Numbering:
        // Its length is known once its count byte is there.
        if (reply.size() < kNumberingHead)
            return false;
        if (reply[3] == 0x00)
            return reply.size() >= kNumberingHead + reply[4] + 1;
        return reply.size() >= expected;
    case ReplyForm::OutputByte:
        return reply.size() >= kOutputByteReply;
    default:
        // #AA0 on a 6183 answers its input byte alone: ">", AA, the byte, CR.
        if (frame[0] == '#' && frame[3] == '0' && reply.size() >= kOutputByteReply &&
            reply[kOutputByteReply - 1] == kCarriageReturn)
            return true;
        return reply.size() >= expected;
    }
}

}  // namespace rxq
