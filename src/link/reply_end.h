#pragma once
// The end rule of an exchange: whether the bytes received so far hold the whole reply to the frame
// that was sent, so the exchange may stop waiting for more. The prescribed waits stay the limit;
// the rule only ends them early, once nothing the caller reads can still be on its way.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rxq {

// How a command's reply ends, from its frame.
enum class ReplyForm {
    Text,        // "!..." or ">AA" text: ends at its CR
    Counts,      // $AA6: text or raw counts; ends at a CR where no count byte can stand
    Data,        // ">" and raw bytes (IDs, values, IO units): ends at the expected length
    Numbering,   // *AAn: ">", two characters, 0x00, count L, L raw numbers, CR
    OutputByte,  // /AA with one raw byte: "!", AA, the byte repeated, CR
};

ReplyForm replyForm(std::span<const uint8_t> frame);

// The reply is looked for from echoOffset on; bytes that are no reply lead ("!", ">", "?") before
// it are noise and skipped. A refusal ("?AA" CR), or a lead other than the data lead of a binary
// form, ends at its CR. This is where the reply itself ends, which may lie beyond the r + 1 bytes
// a serial exchange keeps: the exchange reads on to it, so no tail of the reply is still on the
// wire when the next frame goes out. A full receive buffer is complete whatever it holds.
bool replyComplete(std::span<const uint8_t> frame, int echoOffset, int expectedLength,
                   std::span<const uint8_t> received);

// Where the complete reply ends: the count of received bytes up to and with its last one (echo
// and noise included), or 0 while it is not complete. A reply that ends on a CR exactly there
// ended cleanly; anything else may still be going on.
size_t replyEnd(std::span<const uint8_t> frame, int echoOffset, int expectedLength, std::span<const uint8_t> received);

}  // namespace rxq
