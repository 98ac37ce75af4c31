#pragma once
// The bus backup of the window: saving the map's modules to a file (dialog 1400) and comparing the
// bus with a file (dialog 1410), the lines of the comparison in a list.
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kBackupSaveDialog = 1400;
inline constexpr int kBackupSaveFile = 1401;    // the file name, start directory when relative
inline constexpr int kBackupSave = 1402;        // "保  存", default button
inline constexpr int kBackupSaveCancel = 1403;  // "取  消"

inline constexpr int kBackupCompareDialog = 1410;
inline constexpr int kBackupCompareFile = 1411;
inline constexpr int kBackupCompare = 1412;       // "比  较", default button
inline constexpr int kBackupCompareLines = 1413;  // the differences, one per line
inline constexpr int kBackupCompareLeave = 1414;  // "退  出"

ui::DialogTemplate backupSaveTemplate();
ui::DialogTemplate backupCompareTemplate();

}  // namespace rxq::resources
