/*
 * Builds the dialog that lists the gateways with the local addresses and masks, and the small one
 * where a new address is typed. Each function aliases id to its own set of control numbers, so the
 * same prefix means different ids in the two.
 */
#include "resources/gateway_dialogs.h"

namespace rxq {

using ui::ControlKind;

ui::DialogTemplate gatewaySelectTemplate()
{
    namespace id = gateway_select_ids;
    ui::DialogTemplate t{kGatewaySelectDialogId, "IP参数选择:", 300, 196};
    // This label is the heading of the list below; its column order has to match the text of the
    // rows.
    t.add(-1, ControlKind::Label, "序号--  模块IP  <  本机IP  >        --端口--波特率--MAC地址", {7, 6, 293, 16});
    t.add(id::kList, ControlKind::ListBox, "", {7, 17, 293, 110}, ui::kVScroll);
    t.add(-1, ControlKind::Label, "本机IP :", {7, 118, 52, 128});
    t.add(id::kLocalAddresses, ControlKind::Edit, "", {54, 116, 293, 128}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "子网掩码 :", {7, 134, 52, 144});
    t.add(id::kLocalMasks, ControlKind::Edit, "", {54, 132, 293, 144}, ui::kReadOnly);
    t.add(-1, ControlKind::Label, "注: 优先选择模块IP与本机IP同组的参数项目。", {7, 152, 293, 162});
    t.add(id::kSetAddress, ControlKind::Button, "IP设定...", {7, 172, 87, 188});
    t.add(id::kTake, ControlKind::Button, "确    定", {213, 172, 293, 188});
    return t;
}

ui::DialogTemplate gatewayAddressTemplate()
{
    namespace id = gateway_address_ids;
    ui::DialogTemplate t{kGatewayAddressDialogId, "IP设定", 180, 66};
    t.add(-1, ControlKind::Label, "IP地址:", {7, 11, 45, 21});
    t.add(id::kAddress, ControlKind::Edit, "", {47, 9, 173, 22});
    // A plain button, as are the others in both templates: none is marked as the default.
    t.add(id::kAccept, ControlKind::Button, "确    认", {20, 40, 80, 56});
    t.add(id::kLeave, ControlKind::Button, "退    出", {100, 40, 160, 56});
    return t;
}

}  // namespace rxq
