#pragma once
// Dialog 1010 "终端方式": one typed frame sent to the bus and its answer shown by the command's
// rules. A reset frame is not sent here: the terminal makes the module typed current and hands
// over to the reset command (107).
#include "modules/module_dialog_context.h"

namespace rxq {

inline constexpr int kTerminalEndedByLeave = 220;
inline constexpr int kTerminalEndedByReset = 221;
inline constexpr const char* kNoResponseText = "No response!";

// "此命令须输入N个字符!" for a frame typed shorter than its command needs.
std::string terminalTooShortText(int characters);
// The reset frame names an address the table does not hold.
std::string terminalResetUnknownText(char high, char low);

int runTerminalDialog(ModuleDialogContext& context);

}  // namespace rxq
