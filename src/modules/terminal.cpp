/*
 * Holds the rules that turn typed terminal text into a frame and its reply into display text. The
 * trimmed text gives the address digits, the digits give a slot, and that slot's model helps to
 * set the frame length; after the exchange the command's first and fourth characters choose how
 * the reply is shown. Nothing is kept between calls.
 */
#include "modules/terminal.h"

#include <algorithm>

#include "link/commands.h"
#include "modules/format_text.h"

namespace rxq {

namespace {

constexpr uint8_t kCr = 0x0D;

// A position past the end reads as NUL, which matches no case label, so short commands take the
// default branches.
char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Reply characters [from, to) as they are; a NUL ends the text, as it ends a C string.
void appendCharacters(std::string& out, const ReplyView& reply, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        const char c = reply.character(i);
        if (c == '\0')
            return;
        out += c;
    }
}

}  // namespace

int moduleSlotOfDigits(const ModuleTable& table, char high, char low)
{
    // The bound keeps the scan inside the slots even if moduleCount is larger. The digits are
    // compared exactly, letter case included, and the first match wins.
    for (int slot = 0; slot < std::min(table.moduleCount, kMaxModules); ++slot) {
        const auto digits = formatAddressDigits(table.slots[size_t(slot)].address);
        if (digits[0] == high && digits[1] == low)
            return slot;
    }
    return -1;
}

int terminalFrameLength(char first, int model)
{
    switch (first) {
    case '%':
        return 12;
    case '/':
        // || binds tighter than ?:, so either condition gives 9.
        return model == 6243 || isMixedModel(model) ? 9 : 5;
    case '@':
        return isMixedModel(model) ? 10 : 8;
    case 'S':
        return 6;
    default:
        return 5;
    }
}

int terminalNominalReplyLength(char first, char fourth)
{
    switch (first) {
    case '#':
    case '*':
    case '^':
    case '~':
        return 14;
    // The fourth character matters only after '$'; a missing one gives 6.
    case '$':
        switch (fourth) {
        case '*': return 18;
        case '2':
        case 'E': return 10;
        case '6': return 22;
        case 'F': return 9;
        case 'M': return 11;
        case 'T': return 8;
        default: return 6;
        }
    case '@':
        return 6;
    case '%':
    case '&':
    case '/':
        return 4;
    default:
        return 25;
    }
}

std::string terminalAnswerText(std::string_view command, const ReplyView& reply, bool currentIs6183)
{
    const char first = at(command, 0);
    const char fourth = at(command, 3);
    std::string out;
    switch (first) {
    case '#':
    case '&':
    case '*':
    case '^':
        appendCharacters(out, reply, 0, 3);
        out += "--";
        if (currentIs6183 && fourth == '2') {
            appendCharacters(out, reply, 5, 17);
        } else {
            // Ten bytes in hex, so a zero byte shows as 00 instead of ending the text as it would
            // in appendCharacters.
            for (size_t i = 3; i <= 12; ++i)
                out += formatText("%02X ", unsigned(reply.at(i)));
        }
        return out;
    case '$':
        if (fourth == '*') {
            appendCharacters(out, reply, 0, 3);
            out += ' ';
            for (size_t i = 3; i <= 10; ++i)
                out += formatText("%02X", unsigned(reply.at(i)));
            out += ' ';
            // Sign and magnitude, not two's complement: bit 3 of byte 11 is the sign, its low
            // three bits and byte 12 the magnitude in steps of 0.0625. Bytes 01 90 give 400 steps,
            // "+25.00"; 09 90 gives "-25.00".
            const uint8_t high = reply.at(11);
            const int magnitude = (high & 7) * 256 + reply.at(12);
            const double celsius = (high & 8 ? -magnitude : magnitude) * 0.0625;
            out += formatText("%+04.2f", celsius);
            return out;
        }
        break;
    default:
        break;
    }
    const size_t nominal = size_t(terminalNominalReplyLength(first, fourth));
    size_t end = nominal;
    // The text stops before the first CR, which is looked for up to and including index `nominal`.
    // With a nominal length of 6, a CR at index 4 leaves characters 0 to 3; with no CR, 0 to 5 are
    // shown.
    for (size_t i = 0; i <= nominal; ++i)
        if (reply.at(i) == kCr) {
            end = i;
            break;
        }
    appendCharacters(out, reply, 0, end);
    return out;
}

std::string terminalTypedFrame(std::string_view boxText)
{
    // Blanks go before the cut, so leading ones do not use up the permitted characters. A box of
    // blanks gives an empty string.
    while (!boxText.empty() && boxText.front() == ' ')
        boxText.remove_prefix(1);
    while (!boxText.empty() && boxText.back() == ' ')
        boxText.remove_suffix(1);
    return std::string(boxText.substr(0, kTerminalTypedMax));
}

}  // namespace rxq
