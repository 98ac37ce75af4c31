#pragma once
// The terminal's rules as pure functions: how long a typed frame is, where its reply starts,
// how long the reply is taken to be, and how the answer is shown.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/module_replies.h"
#include "modules/module_table.h"

namespace rxq {

inline constexpr int kTerminalTypedMax = 19;     // characters taken from the command box
inline constexpr int kTerminalReplyLength = 40;  // reply bytes asked of the exchange
inline constexpr int kTerminalNoModel = 0;       // the typed address is not in the table

// The slot of the module whose address digits are these two characters, or -1.
int moduleSlotOfDigits(const ModuleTable& table, char high, char low);

// The frame length n, CR included, by the first character and the target's model.
int terminalFrameLength(char first, int model);

// Where the reply starts in rxBuffer: after the whole echoed frame, or at 0 without echo.
constexpr int terminalReplyOffset(int frameLength, bool echoPresent) { return echoPresent ? frameLength : 0; }

// The nominal reply length L by the command's first and fourth characters.
int terminalNominalReplyLength(char first, char fourth);

// A reset frame (& AA 9) is handed over to the reset command instead of being sent.
constexpr bool isTerminalReset(std::string_view typed)
{
    return typed.size() >= 4 && typed[0] == '&' && typed[3] == '9';
}

// The answer box text for the reply of `command` (the frame as typed); currentIs6183 says whether
// the current module is a 6183.
std::string terminalAnswerText(std::string_view command, const ReplyView& reply, bool currentIs6183);

// The typed text without the blanks around it, cut to kTerminalTypedMax characters.
std::string terminalTypedFrame(std::string_view boxText);

}  // namespace rxq
