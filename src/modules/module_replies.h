#pragma once
// Decoding of the search's replies into a module record, as pure functions over a bounded view of
// the reply. Positions count from the reply's first character; a position past the bytes of the
// view reads as 0, so a short or lying reply can never make a decoder read outside the buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/commands.h"
#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq {

class ReplyView {
public:
    explicit ReplyView(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint8_t at(size_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    char character(size_t i) const { return static_cast<char>(at(i)); }
    uint8_t hexPair(size_t i) const;
    bool begins(char lead) const { return character(0) == lead; }
    size_t size() const { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
};

// The reply in rxBuffer: from replyOffset (clamped into the buffer) to the end of the buffer.
ReplyView replyIn(const LinkState& state);

// The reply begins with lead followed by the two address digits of address.
bool replyFrom(const ReplyView& reply, char lead, uint8_t address);

// The frames carry no checksum, so the form is all that tells a reply from noise: replyFrom, and
// exactly `length` characters received (`received` counts the reply's own, after any echo) with
// CR the last of them. A reply out of form is taken as no reply.
bool replyInForm(const ReplyView& reply, int received, char lead, uint8_t address, int length);
// The module's own refusal in form: "?", the address digits, CR, nothing more.
bool refusalInForm(const ReplyView& reply, int received, uint8_t address);

// $AA2 in form: "!", the address, type, baud and format codes as upper-case hex pairs, CR.
inline constexpr int kTypeCodesReplyLength = 10;
struct TypeCodes {
    int typeCode = 0;
    int baudCode = 0;
    int formatCode = 0;
    friend bool operator==(const TypeCodes&, const TypeCodes&) = default;
};
std::optional<TypeCodes> typeCodesInForm(const ReplyView& reply, int received, uint8_t address);

// The whole length of the $AA6 reply in the module's layout, or nullopt where the layout is unknown
// (no counts are taken from it, so any length will do).
std::optional<int> countsReplyLength(const ModuleRecord& module);
// What the end rule may know of the reply to `which` from the module: the $AA6 layout by model.
ReplyLayout paramReplyLayout(Command which, const ModuleRecord& module);
// Whether a reply to one of the parameter reads ($AA2, $AAM, $AAF, $AAE, $AA6, $AAT, $AAR) has its
// form: the module's own address, the whole length, CR last, hex pairs where hex pairs are read; for
// $AAE, $AAT and $AAR a refusal ("?", the address, CR) too. The $AA6 form follows the model of
// `module`, so its name must have been read first. The fixed $AA6 read length leaves no room for
// the whole reply behind an echo (`replyOffset` 5): there the reply must fill the read, CR cut off.
bool paramReplyInForm(Command which, const ReplyView& reply, int received, const ModuleRecord& module,
                      int replyOffset = 0);

void decodeTypeCodes(ModuleRecord& module, const ReplyView& reply);      // $AA2
void decodeName(ModuleRecord& module, const ReplyView& reply);           // $AAM
void decodeFirmware(ModuleRecord& module, const ReplyView& reply);       // $AAF
void decodeFaults(ModuleRecord& module, const ReplyView& reply);         // $AAE
// $AA6: channel mask and counts by model; storage modules also fill their alarm values.
void decodeCounts(ModuleRecord& module, const ReplyView& reply);
void decodeChannelMasks(ModuleRecord& module, const ReplyView& reply);   // $AAT
void decodeWorkMode(ModuleRecord& module, const ReplyView& reply);       // $AAR
// *AAn in form for a channel of `count` sensors: ">", the module's address, 0x00, the count, as
// many numbers, CR; `received` counts the reply's own bytes.
bool numberingInForm(const ReplyView& reply, int received, uint8_t address, int count);
// *AAn: true when accepted (then numbersLoaded is set); a rejected reply changes nothing.
// A count beyond the 64 places of a channel, or beyond the reply's bytes, is cut to what fits.
bool decodeNumbering(ModuleRecord& module, int channel, const ReplyView& reply);

// Where the eight count pairs of $AA6 start, or nullopt for a layout without count pairs
// (6184 and 5786 use raw bytes; unknown models have no channels).
std::optional<int> countPairsStart(const ModuleRecord& module);

// The parameter reads of a module, in the search's order, each with its decoder. `decidesLayout`:
// the reply fixes the model, the layout or the sizes of every later reply. $AAT is read only for a
// mixed module (`readFor`).
struct ParamRead {
    char command;
    Command which;
    bool decidesLayout;
    void (*decode)(ModuleRecord&, const ReplyView&);
};
std::span<const ParamRead> paramReads();
bool readFor(const ParamRead& read, const ModuleRecord& module);

// The numbering reads the search makes for a module, in order: how many channels each covers,
// and whether numbersLoaded is cleared again afterwards.
struct NumberingRead {
    int channels = 0;
    bool clearsLoaded = false;
};
std::vector<NumberingRead> numberingReads(const ModuleRecord& module);

}  // namespace rxq
