#pragma once
// The module command set: frame building, the two conversions every caller uses, the echo offset
// of frames longer than five bytes, and the list of commands with their request and reply lengths.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/link_state.h"

namespace rxq {

inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr char kAccepted = '!';
inline constexpr char kDataFollows = '>';
inline constexpr int kShortFrameLength = 5;   // lead, two address digits, one character, CR
inline constexpr int kAllChannels = 8;        // channel digit "8": every channel of the module
inline constexpr int kMaxFrameLength = 16;

// The two characters "%02X" of an address.
std::array<char, 2> formatAddressDigits(uint8_t address);
// The same as text, for any value's low byte: addresses, kinds and codes in names, files and logs.
std::string hexByteText(int value);

// Two characters read as one byte, high digit first: up to '9' counts from '0', anything else
// from 55, so 'A'..'F' give 10..15 and lower-case letters give other values. Reduced to a byte.
uint8_t hexPairValue(char high, char low);

// A frame ready for exchangeCommand.
struct CommandFrame {
    std::array<uint8_t, kMaxFrameLength> bytes{};
    int length = 0;
    const uint8_t* data() const { return bytes.data(); }
};

// lead, the address digits, then `tail` (command characters, parameters or raw bytes), then CR.
// A tail too long for a frame is cut so the frame still fits and ends with CR.
CommandFrame buildFrame(char lead, uint8_t address, std::span<const uint8_t> tail);
CommandFrame buildFrame(char lead, uint8_t address, std::string_view tail);
// The five-byte frames: $AAM, $AA2, *AAn, &AAn, ...
CommandFrame shortFrame(char lead, uint8_t address, char command);
// lead, address and the channel digit '0' + channel (0..8).
CommandFrame channelFrame(char lead, uint8_t address, int channel);

// The echo offset for a frame of frameLength bytes: the frame length while the converter echoes,
// else 0. While it lives, replyOffset covers the whole echo; when it goes, on whatever path, the
// offset of the five-byte frames is back.
class EchoOffsetGuard {
public:
    EchoOffsetGuard(LinkState& state, int frameLength);
    ~EchoOffsetGuard();
    EchoOffsetGuard(const EchoOffsetGuard&) = delete;
    EchoOffsetGuard& operator=(const EchoOffsetGuard&) = delete;

private:
    LinkState& state_;
};

// The offset of the five-byte frames: 5 with an echoing converter, else 0.
inline int shortFrameOffset(const LinkState& state) { return state.echoPresent ? kShortFrameLength : 0; }

// How a command's reply length is worked out: base + (plusOffset ? replyOffset : 0) + perUnit * N,
// where N is the number of sensors or units of the channel addressed.
struct ReplyLength {
    int base = 0;
    bool plusOffset = false;
    int perUnit = 0;
    int of(int replyOffset, int units = 0) const { return base + (plusOffset ? replyOffset : 0) + perUnit * units; }
};

enum class Command {
    Probe,            // $AAM while searching
    TypeCodes,        // $AA2
    Name,             // $AAM
    Firmware,         // $AAF
    Faults,           // $AAE
    Counts,           // $AA6
    ChannelMasks,     // $AAT
    WorkMode,         // $AAR
    Numbering,        // *AAn
    Configure,        // %AANNTTCCFF
    StorageMode,      // $AAW
    SearchMode,       // $AAN
    Reset,            // &AA9
    Ids,              // &AAn
    Values,           // #AAn
    DownloadNumber,   // /AAn index number
    Humidity6183,     // #AA2
    Inputs6183,       // #AA0
    Outputs6183,      // /AA byte
    IoUnitIds,        // ^AAn
    IoUnitStates,     // ~AAn
    IoUnitOutput,     // @AAnUUs
    ItuOutput,        // /AAnNNVV
    ItuAddress,       // @AAnOO1NN
    ItuOffset,        // @AAnUU2CC
};

struct CommandInfo {
    Command command;
    std::string_view frame;   // as written with AA and n
    int requestLength;        // bytes sent, CR included
    ReplyLength reply;        // as passed to exchangeCommand
    char replyLead;           // '!' or '>' when accepted, 0 when the reply has no such lead
};

// Every command the program sends, in one table.
std::span<const CommandInfo> commandList();
const CommandInfo& commandInfo(Command command);

}  // namespace rxq
