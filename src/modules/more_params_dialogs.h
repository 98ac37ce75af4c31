#pragma once
// Dialog 1198 (the alarm values of a storage module, read-only) and dialog 169 (the port work
// mode), which after a successful switch counts down with dialog 170 and posts the search.
#include "modules/module_dialog_context.h"

namespace rxq {

inline constexpr const char* kAlreadyStorageText = "模块当前即为存储模式!";
inline constexpr const char* kAlreadySearchText = "模块当前即为搜索模式!";
inline constexpr const char* kModeAnswerWrongText = "模块应答错误，请重试一次!";

// Shows the current module's alarm values; 0.
int runAlarmParamsDialog(ui::Desktop& desktop, const ModuleRecord& module);

// 1 after a successful mode change (the countdown has run and the search is posted), 0 otherwise.
int runPortStorageDialog(ModuleDialogContext& context);

}  // namespace rxq
