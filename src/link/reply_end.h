#pragma once
// The end rule of an exchange: whether the bytes received so far hold the whole reply to the frame
// that was sent, so the exchange may stop waiting for more. The prescribed waits stay the limit;
// the rule only ends them early, once nothing the caller reads can still be on its way.
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/link_state.h"

namespace rxq {

// How a command's reply ends, from its frame and what the caller knows of the module.
enum class ReplyForm {
    Text,           // "!..." or ">AA" text: ends at its CR
    Counts,         // $AA6: by the module's layout; unknown layout: the prescribed wait
    Data,           // raw bytes (IDs, values, IO units): ends at the expected length
    Numbering,      // *AAn: ">", two characters, 0x00, count L, L raw numbers, CR
    ByteReply,      // /AA with one raw byte, #AA0 on a 6183: lead, AA, the byte, [a character,] CR
    SensorReading,  // $AA*: "!", AA, an 8-byte ID, two temperature bytes, CR
};

ReplyForm replyForm(std::span<const uint8_t> frame, const ReplyLayout& layout = {});

inline constexpr size_t kByteReplyShort = 5;    // lead, AA, the byte, CR
inline constexpr size_t kByteReplyLong = 6;     // lead, AA, the byte, one character, CR
inline constexpr size_t kSensorReadingReply = 14;

// The reply is looked for from echoOffset on. A text reply ends at the CR after its lead; bytes
// that are no reply lead ("!", ">", "?") before it are noise and skipped. A reply with raw bytes
// ends where its layout says, whatever its lead, since a raw byte may be 0x0D or look like a lead.
// This is where the reply itself ends, which may lie beyond the r + 1 bytes a serial exchange
// keeps: the exchange reads on to it, so no tail of the reply is still on the wire when the next
// frame goes out. A full receive buffer is complete whatever it holds.
bool replyComplete(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                   std::span<const uint8_t> received, const ReplyLayout& layout = {});

// Where the complete reply ends: the count of received bytes up to and with its last one (echo
// and noise included), or 0 while it is not complete. A reply that ends on a CR exactly there
// ended cleanly; anything else may still be going on.
size_t replyEnd(std::span<const uint8_t> frame, int echoOffset, int expectedLength, std::span<const uint8_t> received,
                const ReplyLayout& layout = {});

// While replyEnd finds no end in `received`: the least count of received bytes (echo and noise
// included) at which it may find one, more than received.size() and at most a full buffer. A reply
// of known length need not be looked at byte by byte as it comes; a text reply may end at any byte.
size_t replyEndNotBefore(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                         std::span<const uint8_t> received, const ReplyLayout& layout = {});

// The end of one reply looked for as its bytes come: at() answers what replyEnd answers for the
// bytes received so far, each call given the bytes of the call before and perhaps more. An end once
// found stays (more bytes never move it); a reply of known length is looked at only once that
// length is in, a text reply's new bytes only, so a long reply costs no more than its bytes.
class ReplyEndScan {
public:
    ReplyEndScan(std::span<const uint8_t> frame, int echoOffset, int expectedLength, const ReplyLayout& layout = {});
    size_t at(std::span<const uint8_t> received);
    // While at() finds no end: replyEndNotBefore for the bytes it was last given.
    size_t notBefore() const { return notBefore_; }
    // A text reply: only a byte that is its CR can end it.
    bool endsAtCr() const { return text_; }

private:
    std::span<const uint8_t> frame_;
    int echoOffset_;
    int expectedLength_;
    ReplyLayout layout_;
    bool text_;             // ends at the CR after its lead
    size_t end_ = 0;
    size_t notBefore_ = 0;  // no end can be found in fewer bytes
    size_t scanned_;        // a text reply's bytes looked at so far
    bool leadSeen_ = false;
};

// The layout of the replies to the exchanges made while it lives; the default again afterwards.
class ReplyLayoutGuard {
public:
    ReplyLayoutGuard(LinkState& state, const ReplyLayout& layout) : state_(state) { state_.replyLayout = layout; }
    ~ReplyLayoutGuard() { state_.replyLayout = {}; }
    ReplyLayoutGuard(const ReplyLayoutGuard&) = delete;
    ReplyLayoutGuard& operator=(const ReplyLayoutGuard&) = delete;

private:
    LinkState& state_;
};

}  // namespace rxq
