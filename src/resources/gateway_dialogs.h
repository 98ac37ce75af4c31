#pragma once
// Templates of the gateway IP parameter dialogs: 168 (the list of gateways found) and 171 (a new
// address typed by hand), with their control ids.
#include "ui/dialog_template.h"

namespace rxq {

inline constexpr int kGatewaySelectDialogId = 168;
namespace gateway_select_ids {
inline constexpr int kTake = 911;            // "确    定": take the selected row
inline constexpr int kList = 910;            // one row per gateway
inline constexpr int kLocalAddresses = 1296; // read-only
inline constexpr int kLocalMasks = 1297;     // read-only
inline constexpr int kSetAddress = 1307;     // "IP设定..."
}  // namespace gateway_select_ids

inline constexpr int kGatewayAddressDialogId = 171;
namespace gateway_address_ids {
inline constexpr int kAddress = 1201;  // the new address
inline constexpr int kAccept = 1199;   // "确    认"
inline constexpr int kLeave = 1200;    // "退    出"
}  // namespace gateway_address_ids

ui::DialogTemplate gatewaySelectTemplate();
ui::DialogTemplate gatewayAddressTemplate();

}  // namespace rxq
