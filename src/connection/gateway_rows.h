#pragma once
// The pure core of the gateway IP dialogs: the text of a list row, the subnet test of a row, the
// conversion of a typed address and the checks a new gateway address must pass. Nothing here shows
// a message; the dialogs raise the text that goes with the rule that matched.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "connection/gateway_table.h"

namespace rxq {

// " 0-192.168.1.120<192.168.1.5>   -10001- 9600 <0012AB-34CD56>": row number, gateway address,
// the local address it was heard through, " D" for a dynamic address, port, baud rate (" OUT "
// when out of range) and MAC.
std::string gatewayRowText(const GatewayTable& table, int row);

// The local interface a listed row was heard through; null when the row or interface is not there.
const LocalInterface* gatewayRowInterface(const GatewayTable& table, int row);

// Whether address lies outside the subnet of the row's interface (a row without one counts as
// outside: nothing can be sent to it).
bool outsideRowSubnet(const GatewayTable& table, int row, uint32_t address);

// The row's own address outside its interface's subnet.
bool gatewayOutsideSubnet(const GatewayTable& table, int row);

// The typed text of a new address: four decimal octets 0..255 separated by dots, blanks around
// allowed. 255.255.255.255 is refused like any other text that does not convert.
std::optional<uint32_t> parseGatewayAddress(std::string_view text);

// The rules of a new gateway address, in the order they are tried.
enum class AddressRule {
    LoopbackZero,     // exactly 127.0.0.0
    ClassDOrAbove,    // first octet 224 or more
    LocalAddress,     // an address of this computer
    NetworkAddress,   // host part 0 in a local subnet
    BroadcastAddress, // host part all ones in a local subnet
    OutsideSubnet,    // not in the subnet of the selected gateway's interface
    Unchanged,        // the gateway's current address: accepted without a probe
    ProbeFailed,      // the ARP probe could not be made
    InUse,            // another device answers for it
    Free,             // accepted
};

// 0 for an accepted address, else the rule's negative code (-1 .. -8).
int addressRuleCode(AddressRule rule);
// The text the operator is shown for a refusing rule; empty for the accepting ones.
std::string_view addressRuleMessage(AddressRule rule);

// 1 when a device answers for the address, 0 when none does, negative when it cannot be told.
using AddressProbe = std::function<int(uint32_t address)>;

// Checks newAddress for the row selectedGateway. The probe runs only when every rule before it
// has passed and the address is not the gateway's own.
AddressRule validateGatewayAddress(const GatewayTable& table, uint32_t newAddress, const AddressProbe& probe);

}  // namespace rxq
