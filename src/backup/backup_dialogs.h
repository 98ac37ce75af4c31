#pragma once
// The window's two backup commands: the map's modules saved to a file (dialog 1400), and the bus
// compared with a file, the differences in a list (dialog 1410). Restoring stays with rxqctl.
#include <string>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "ui/desktop.h"

namespace rxq::backup {

inline constexpr const char* kDefaultBackupName = "rxqbus.json";
inline constexpr const char* kNoFileNameText = "请输入文件名!";
inline constexpr const char* kBackupSavedText = "总线备份已保存: ";
inline constexpr const char* kBackupSilentText = "未能完整读取的模块: ";
inline constexpr const char* kBackupFailedText = "总线备份保存失败: ";

// The file typed, blanks around it dropped; a relative name lies in the start directory. Empty
// when nothing was typed.
std::string backupPath(const std::string& startDirectory, const std::string& typed);

void runBackupSaveDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table);
void runBackupCompareDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table);

}  // namespace rxq::backup
