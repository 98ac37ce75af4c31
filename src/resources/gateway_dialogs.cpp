#include "resources/gateway_dialogs.h"

namespace rxq {

using ui::ControlKind;

ui::DialogTemplate gatewaySelectTemplate()
{
    namespace id = gateway_select_ids;
    return ui::DialogTemplate{
        kGatewaySelectDialogId,
        "IP参数选择:",
        300,
        196,
        {
            {-1, ControlKind::Label, "序号--  模块IP  <  本机IP  >        --端口--波特率--MAC地址", {7, 6, 293, 16}},
            {id::kList, ControlKind::ListBox, "", {7, 17, 293, 110}, ui::kVScroll},
            {-1, ControlKind::Label, "本机IP :", {7, 118, 52, 128}},
            {id::kLocalAddresses, ControlKind::Edit, "", {54, 116, 293, 128}, ui::kReadOnly},
            {-1, ControlKind::Label, "子网掩码 :", {7, 134, 52, 144}},
            {id::kLocalMasks, ControlKind::Edit, "", {54, 132, 293, 144}, ui::kReadOnly},
            {-1, ControlKind::Label, "注: 优先选择模块IP与本机IP同组的参数项目。", {7, 152, 293, 162}},
            {id::kSetAddress, ControlKind::Button, "IP设定...", {7, 172, 87, 188}},
            {id::kTake, ControlKind::Button, "确    定", {213, 172, 293, 188}},
        },
    };
}

ui::DialogTemplate gatewayAddressTemplate()
{
    namespace id = gateway_address_ids;
    return ui::DialogTemplate{
        kGatewayAddressDialogId,
        "IP设定",
        180,
        66,
        {
            {-1, ControlKind::Label, "IP地址:", {7, 11, 45, 21}},
            {id::kAddress, ControlKind::Edit, "", {47, 9, 173, 22}},
            {id::kAccept, ControlKind::Button, "确    认", {20, 40, 80, 56}},
            {id::kLeave, ControlKind::Button, "退    出", {100, 40, 160, 56}},
        },
    };
}

}  // namespace rxq
