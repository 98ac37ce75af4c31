#pragma once
// Finding and configuring network gateways over UDP: the local interfaces, the identify and
// configuration broadcasts, the baud change, the address set and the ARP probe of a new address.
//
// Every operation works on one DiscoverySocket, opened before a step and closed after it:
//   discovery:          openDiscoverySocket, queryLocalInterfaces, identifyGateways,
//                       readGatewayConfigs, closeDiscoverySocket
//   baud change:        openDiscoverySocket, changeGatewayBaud, closeDiscoverySocket
//   automatic address:  openDiscoverySocket, assignGatewayAddress, closeDiscoverySocket
// setGatewayAddress opens and closes its own socket. An operation that fails closes the socket
// before it returns its code; on success the caller closes. None shows a message: the texts the
// callers show are in gateway_messages.h.
#include <cstdint>
#include <memory>

#include "connection/gateway_table.h"
#include "platform/clock.h"
#include "platform/udp.h"

namespace rxq {

struct DiscoverySocket {
    platform::UdpNet& net;
    platform::Clock& clock;
    std::unique_ptr<platform::UdpSocket> socket;  // null while closed
};

// Result codes. 0 is success everywhere.
inline constexpr int kDiscoveryNoSocket = -2;          // openDiscoverySocket
inline constexpr int kNoInterfaceList = -3;            // queryLocalInterfaces
inline constexpr int kNoInterfaceBesidesLoopback = -4;
inline constexpr int kDiscoverySendFailed = -3;        // every sending operation
inline constexpr int kDiscoveryWaitFailed = -4;
inline constexpr int kNoGatewayAnswered = -7;          // identifyGateways
inline constexpr int kBaudChangeUnanswered = -5;       // changeGatewayBaud
inline constexpr int kBaudChangeReceiveFailed = -6;
inline constexpr int kBaudChangeRefused = -7;
inline constexpr int kGatewayNotDiscovered = -8;       // the row holds no gateway a discovery found
inline constexpr int kBadBaudIndex = -9;
inline constexpr int kNoFreeHostNumber = -1;           // assignGatewayAddress
inline constexpr int kAddressSocketFailed = -4;        // setGatewayAddress
inline constexpr int kAddressSendFailed = -6;
inline constexpr int kArpTableUnreadable = -1;         // probeAddressInUse

// Waits for answers: an interface's step ends after this long without a datagram.
inline constexpr int kDiscoveryWaitMicros = 1'000'200;
inline constexpr int kBaudAckWaitMicros = 1'000'500;
// Datagrams that are not answers (wrong length or port) an interface's step drops before it
// gives up on that interface, so a chattering host cannot hold the discovery forever.
inline constexpr int kMaxDroppedPerStep = 64;
// The ARP probe: checks of the table, this far apart, after provoking a resolution.
inline constexpr int kArpChecks = 10;
inline constexpr int kArpCheckIntervalMs = 100;
// How long the callers wait after a gateway was told a new baud rate or address.
inline constexpr int kGatewayRestartWaitMs = 9000;
// The loopback address is never broadcast on.
inline constexpr uint32_t kLoopbackAddress = 0x7F000001;

int openDiscoverySocket(DiscoverySocket& udp);
int closeDiscoverySocket(DiscoverySocket& udp);

// Every IPv4 interface but 127.0.0.1, in the system's order, at most kMaxLocalInterfaces.
int queryLocalInterfaces(DiscoverySocket& udp, GatewayTable& table);

// Broadcasts the identify query on each local interface and keeps up to kMaxGateways replies.
int identifyGateways(DiscoverySocket& udp, GatewayTable& table);

// Broadcasts the configuration query on each local interface, fills rows in arrival order and
// merges in the MAC addresses of the identify replies.
int readGatewayConfigs(DiscoverySocket& udp, GatewayTable& table);

// Tells the gateway of `row` its new serial baud rate (index 0..4) and waits for its answer.
// Only an answer from that gateway's address counts; anything else heard meanwhile is ignored.
// The row's stored block keeps the new code whether or not the gateway accepts.
int changeGatewayBaud(DiscoverySocket& udp, GatewayTable& table, int baudIndex, int row);

// Broadcasts a new address for the gateway of `row` on its interface; no answer is awaited.
int sendAddressSet(DiscoverySocket& udp, GatewayTable& table, int row, uint32_t newAddress);

// Moves the gateway of `row` into its interface's subnet at a free host number (see
// chooseHostNumber). The row keeps its old address until the next discovery.
int assignGatewayAddress(DiscoverySocket& udp, GatewayTable& table, int row);

// sendAddressSet for selectedGateway on a socket of its own.
int setGatewayAddress(DiscoverySocket& udp, GatewayTable& table, uint32_t newGatewayAddress);

// 1 when a device on the link answers ARP for address, 0 when none does.
int probeAddressInUse(platform::UdpNet& net, platform::Clock& clock, uint32_t address);

// The host number assignGatewayAddress gives the gateway of `row`: the first of 100..253 that is
// neither the last octet of another listed gateway's address nor makes an address of this
// computer; -1 when none is free.
int chooseHostNumber(const GatewayTable& table, int row);

}  // namespace rxq
