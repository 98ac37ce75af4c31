/*
 * Lays out the port mapping dialog from top to bottom: heading, device list, two buttons.
 */
#include "resources/port_map_dialog_1013.h"

namespace rxq::resources {

using ui::ControlKind;

ui::DialogTemplate portMapDialogTemplate()
{
    ui::DialogTemplate t{kPortMapDialog, "端口映射", 300, 140};
    // Left empty here because the heading names the COM number, which differs from one opening to
    // the next.
    t.add(kPortMapHeading, ControlKind::Label, "", {7, 7, 293, 17});
    t.add(kPortMapList, ControlKind::ListBox, "", {7, 20, 293, 112}, ui::kNotify | ui::kVScroll);
    t.add(kPortMapTake, ControlKind::DefaultButton, "确    定", {80, 118, 140, 134});
    t.add(kPortMapCancel, ControlKind::Button, "取消", {160, 118, 220, 134});
    return t;
}

}  // namespace rxq::resources
