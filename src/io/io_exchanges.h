#pragma once
// The exchanges of the IO modules and ITU units, shared by the dialogs and rxqctl. Each resets
// the receive state around its exchange and leaves the normal reply offset in force. A negative
// result is the exchange's (no usable reply; isLinkLost tells a lost link).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/link_state.h"

namespace rxq {

inline constexpr int kAnsweredOtherwise = 3;  // a reply came, but not the one that confirms
// Bytes came, but not in the form of the reply: no usable reply, as the exchange's negative
// results, though neither a silent module nor a lost link.
inline constexpr int kReplyOutOfForm = -20;

struct ByteReply {
    int result = 0;  // >= 0: a reply in form was read
    uint8_t byte = 0;
};

// The replies of #AA0 and /AA v: lead, the module's address, the byte, CR; or, in the layout of
// every channel read without values, one more character before the CR.
inline constexpr int kByteReplyLength = 5;
inline constexpr int kByteReplyLongLength = 6;

// 6183: #AA0, the input byte (reply byte 3), after ">" or "!" and the module's address.
ByteReply readDioInputs(LinkContext& link, uint8_t address);
// 6183: /AA + v + CR, the output byte the module answers with (reply byte 3), after "!" and the
// module's address.
ByteReply writeDioOutputs(LinkContext& link, uint8_t address, uint8_t outputs);

using UnitId = std::array<uint8_t, 8>;
struct IoUnitState {
    uint8_t input = 0;
    uint8_t output = 0;
};

// The units a reply may describe: a module's count, capped at the 64 places of a channel.
int cappedUnitCount(int reported);

// 6184: ^AAn, the IDs of `count` units (reply bytes 5 + 8i ...). 0 or negative.
int readIoUnitIds(LinkContext& link, uint8_t address, int channel, int count, std::vector<UnitId>& ids);
// 6184: ~AAn, input and output state of `count` units (reply bytes 5 + 2i and 6 + 2i). 0 or negative.
int readIoUnitStates(LinkContext& link, uint8_t address, int channel, int count, std::vector<IoUnitState>& states);
// 6184: @AAnUUs with the echo offset of its eight bytes. 0 when the reply begins "!",
// kAnsweredOtherwise for another reply, negative for none.
int setIoUnitOutput(LinkContext& link, uint8_t address, int channel, int position, bool on);

// ITU: /AAnNNVV with the echo offset of its nine bytes; results as setIoUnitOutput.
int sendItuOutputFrame(LinkContext& link, uint8_t address, int channel, int number, uint8_t value);

// The steps of an ITU address or offset change (@AAnOO1NN, @AAnUU2CC): the reply length is 5 plus
// the reply offset in force before the step; the offset is then the echo of the ten bytes (or 0)
// and stays so afterwards, until the caller restores the normal offset. Results as
// setIoUnitOutput.
int changeItuAddress(LinkContext& link, uint8_t address, int channel, int oldAddress, int newAddress);
int changeItuOffset(LinkContext& link, uint8_t address, int channel, int unitAddress, uint8_t code);

// The offset of the five-byte frames back in force.
void restoreNormalOffset(LinkState& state);

inline constexpr int kItuStepPauseMs = 100;     // before each step
inline constexpr int kItuAfterAddressMs = 1000;
inline constexpr int kItuAfterOffsetMs = 200;

// An ITU settings download: the unit moves from oldAddress to newAddress when they differ, then
// a 4772 gets its offset code at newAddress. Both take effect at the module's next reset.
struct ItuChange {
    int channel = 0;
    int oldAddress = 0;
    int newAddress = 0;
    std::optional<uint8_t> offsetCode;
};
// 0, or the result of the step that failed (negative or kAnsweredOtherwise); the later step is
// not sent. The normal reply offset is in force afterwards.
int downloadItuChange(LinkContext& link, uint8_t moduleAddress, const ItuChange& change);

}  // namespace rxq
