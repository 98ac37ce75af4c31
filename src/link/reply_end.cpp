#include "link/reply_end.h"

#include <algorithm>
#include <cstddef>

#include "link/commands.h"

namespace rxq {
namespace {

constexpr uint8_t kRefused = '?';
constexpr size_t kNumberingHead = 5;  // ">", two characters, 0x00, L

bool isLead(uint8_t b) { return b == kAccepted || b == kDataFollows || b == kRefused; }

// A text reply: from the first lead at or after `offset` to the CR after it; 0 while it has none.
size_t textEnd(std::span<const uint8_t> received, size_t offset)
{
    size_t lead = offset;
    while (lead < received.size() && !isLead(received[lead]))
        ++lead;
    for (size_t i = lead + 1; i < received.size(); ++i)
        if (received[i] == kCarriageReturn)
            return i + 1;
    return 0;
}

// At least `length` bytes: the reply ends there.
size_t endAtLength(std::span<const uint8_t> reply, size_t length) { return reply.size() >= length ? length : 0; }

// Five bytes when the one after the byte is the CR, else six.
size_t byteReplyEnd(std::span<const uint8_t> reply)
{
    if (reply.size() < kByteReplyShort)
        return 0;
    return reply[kByteReplyShort - 1] == kCarriageReturn ? kByteReplyShort : endAtLength(reply, kByteReplyLong);
}

}  // namespace

ReplyForm replyForm(std::span<const uint8_t> frame, const ReplyLayout& layout)
{
    if (frame.size() < 4)
        return ReplyForm::Text;
    const size_t n = frame.size();
    const uint8_t command = frame[3];
    switch (frame[0]) {
    case '$':
        if (command == '6')
            return ReplyForm::Counts;
        return command == '*' ? ReplyForm::SensorReading : ReplyForm::Text;
    case '&':
        return command == '9' ? ReplyForm::Text : ReplyForm::Data;  // &AA9: the reset confirmation
    case '#':
        return command == '0' && layout.inputByte ? ReplyForm::ByteReply : ReplyForm::Data;
    case '~':
        return ReplyForm::Data;
    case '^':
        return n == kShortFrameLength ? ReplyForm::Data : ReplyForm::Text;  // 7 bytes: a number download
    case '*':
        return ReplyForm::Numbering;
    case '/':
        return n == kShortFrameLength ? ReplyForm::ByteReply : ReplyForm::Text;
    default:
        return ReplyForm::Text;
    }
}

size_t replyEnd(std::span<const uint8_t> frame, int echoOffset, int expectedLength, std::span<const uint8_t> received,
                const ReplyLayout& layout)
{
    if (received.size() >= static_cast<size_t>(kRxBufferSize))
        return received.size();
    const size_t offset = static_cast<size_t>(std::max(echoOffset, 0));
    if (offset >= received.size())
        return 0;
    const std::span<const uint8_t> reply = received.subspan(offset);
    const size_t expected = static_cast<size_t>(std::max(expectedLength - static_cast<int>(offset), 1));
    size_t end = 0;
    switch (replyForm(frame, layout)) {
    case ReplyForm::Text:
        return textEnd(received, offset);
    case ReplyForm::Counts:
        if (layout.countsLength <= 0)
            return 0;  // no layout known: the prescribed wait
        if (!layout.countsRaw)
            return textEnd(received, offset);  // hex pairs: no count can be 0x0D
        end = endAtLength(reply, static_cast<size_t>(layout.countsLength));
        break;
    case ReplyForm::Data:
        end = endAtLength(reply, expected);
        break;
    case ReplyForm::Numbering:
        // Its length is known once its count byte is there.
        if (reply.size() < kNumberingHead)
            return 0;
        end = endAtLength(reply, reply[3] == 0x00 ? kNumberingHead + reply[4] + 1 : expected);
        break;
    case ReplyForm::ByteReply:
        end = byteReplyEnd(reply);
        break;
    case ReplyForm::SensorReading:
        end = endAtLength(reply, kSensorReadingReply);
        break;
    }
    return end == 0 ? 0 : offset + end;
}

size_t replyEndNotBefore(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                         std::span<const uint8_t> received, const ReplyLayout& layout)
{
    const size_t offset = static_cast<size_t>(std::max(echoOffset, 0));
    const size_t expected = static_cast<size_t>(std::max(expectedLength - static_cast<int>(offset), 1));
    const std::span<const uint8_t> reply = offset < received.size() ? received.subspan(offset) : received.last(0);
    // A lead and its CR, the CR at the next byte at the soonest.
    const size_t text = std::max(received.size() + 1, offset + 2);
    size_t length = 0;  // of the reply behind the offset, where its form gives one
    switch (replyForm(frame, layout)) {
    case ReplyForm::Text:
        return std::min(text, static_cast<size_t>(kRxBufferSize));
    case ReplyForm::Counts:
        if (layout.countsLength <= 0)
            return kRxBufferSize;
        if (!layout.countsRaw)
            return std::min(text, static_cast<size_t>(kRxBufferSize));
        length = static_cast<size_t>(layout.countsLength);
        break;
    case ReplyForm::Data:
        length = expected;
        break;
    case ReplyForm::Numbering:
        length = reply.size() < kNumberingHead ? kNumberingHead
                 : reply[3] == 0x00            ? kNumberingHead + reply[4] + 1
                                               : expected;
        break;
    case ReplyForm::ByteReply:
        length = reply.size() < kByteReplyShort ? kByteReplyShort : kByteReplyLong;
        break;
    case ReplyForm::SensorReading:
        length = kSensorReadingReply;
        break;
    }
    return std::min(std::max(offset + length, received.size() + 1), static_cast<size_t>(kRxBufferSize));
}

ReplyEndScan::ReplyEndScan(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                           const ReplyLayout& layout)
    : frame_(frame),
      echoOffset_(echoOffset),
      expectedLength_(expectedLength),
      layout_(layout),
      scanned_(static_cast<size_t>(std::max(echoOffset, 0)))
{
    const ReplyForm form = replyForm(frame, layout);
    text_ = form == ReplyForm::Text || (form == ReplyForm::Counts && layout.countsLength > 0 && !layout.countsRaw);
}

size_t ReplyEndScan::at(std::span<const uint8_t> received)
{
    if (received.size() >= static_cast<size_t>(kRxBufferSize))
        return received.size();
    if (end_ != 0 || received.size() < notBefore_)
        return end_;
    if (text_) {
        // As textEnd, from where the last call stopped.
        for (; scanned_ < received.size() && end_ == 0; ++scanned_) {
            if (!leadSeen_)
                leadSeen_ = isLead(received[scanned_]);
            else if (received[scanned_] == kCarriageReturn)
                end_ = scanned_ + 1;
        }
    } else {
        end_ = replyEnd(frame_, echoOffset_, expectedLength_, received, layout_);
    }
    if (end_ == 0)
        notBefore_ = replyEndNotBefore(frame_, echoOffset_, expectedLength_, received, layout_);
    return end_;
}

bool replyComplete(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                   std::span<const uint8_t> received, const ReplyLayout& layout)
{
    return replyEnd(frame, echoOffset, expectedLength, received, layout) != 0;
}

}  // namespace rxq
