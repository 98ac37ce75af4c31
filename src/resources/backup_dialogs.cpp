/*
 * Lays out the save and compare dialogs of the bus backup, each built afresh on every call, with
 * -1 as the id of the file labels.
 */
#include "resources/backup_dialogs.h"

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate backupSaveTemplate()
{
    ui::DialogTemplate t{kBackupSaveDialog, "保存总线备份", 260, 64};
    t.add(-1, ControlKind::Label, "文件：", {8, 12, 36, 22});
    t.add(kBackupSaveFile, ControlKind::Edit, "", {38, 10, 252, 22});
    t.add(kBackupSave, ControlKind::DefaultButton, "保  存", {50, 38, 120, 54});
    t.add(kBackupSaveCancel, ControlKind::Button, "取  消", {140, 38, 210, 54});
    return t;
}

ui::DialogTemplate backupCompareTemplate()
{
    ui::DialogTemplate t{kBackupCompareDialog, "与备份比较", 360, 220};
    t.add(-1, ControlKind::Label, "文件：", {8, 12, 36, 22});
    t.add(kBackupCompareFile, ControlKind::Edit, "", {38, 10, 352, 22});
    // The list ends at 190 and the buttons start at 198, so a taller list means moving the buttons
    // and raising the dialog's height of 220.
    t.add(kBackupCompareLines, ControlKind::ListBox, "", {8, 30, 352, 190}, ui::kVScroll);
    t.add(kBackupCompare, ControlKind::DefaultButton, "比  较", {100, 198, 170, 214});
    t.add(kBackupCompareLeave, ControlKind::Button, "退  出", {190, 198, 260, 214});
    return t;
}

}  // namespace rxq::resources
