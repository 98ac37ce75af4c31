#pragma once
// Dialog 171: the operator types a new address for the selected gateway; it is checked before it
// is handed back (the caller broadcasts it).
#include <cstdint>
#include <optional>

#include "connection/gateway_rows.h"
#include "connection/gateway_table.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr int kGatewayAddressMaxChars = 19;

// The accepted new address of table.selectedGateway, or nullopt when the operator left, or the
// gateway is outside its interface's subnet (the dialog then closes at once with a notice).
std::optional<uint32_t> runGatewayAddressDialog(ui::Desktop& desktop, const GatewayTable& table,
                                                const AddressProbe& probe);

}  // namespace rxq
