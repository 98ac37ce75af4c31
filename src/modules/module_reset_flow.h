#pragma once
// The module reset as the main window runs it (command 107): the reset frame to the current
// module, the countdown of dialog 113 sized by the module, and the search posted after it.
#include "modules/module_dialog_context.h"

namespace rxq {

inline constexpr const char* kResetFailedText = "复位错误! 请重新操作!";

// 0 when the module confirmed and the countdown has run (the search is posted); the resetModule
// code otherwise, after the failure message.
int runModuleReset(ModuleDialogContext& context);

}  // namespace rxq
