/*
 * Finds gateways by UDP broadcast on each local interface and changes their baud rate or address.
 * A search opens the socket, lists the interfaces, collects identify replies and then reads
 * configurations, each step building on the GatewayTable filled by the one before. Steps that work
 * on an open socket leave it open on success and close it on failure, so a failed sequence must
 * start again with openDiscoverySocket. The ARP probe stands apart and needs no discovery socket.
 */
#include "connection/gateway_discovery.h"

#include <algorithm>
#include <array>
#include <span>

#include "connection/gateway_datagrams.h"

namespace rxq {

namespace {

// What a step does with one datagram it heard.
enum class Take { Dropped, Kept, KeptAndFull };
// Full means the handler has no room for more answers. Silent also covers a step that gave up
// after too many dropped datagrams.
enum class StepEnd { Silent, Full, WaitFailed };

// Listens after a broadcast until the interface has been silent for a whole wait. Datagrams from
// another port than the gateways' are not answers and are dropped with the malformed ones.
template <typename Handler>
StepEnd listenForAnswers(platform::UdpSocket& socket, std::span<uint8_t> buffer, Handler handle) {
    // Only unusable datagrams count. Without this limit steady foreign traffic could keep the loop
    // from ever seeing a silent wait; kept answers are limited by the handler's table instead.
    int dropped = 0;
    while (dropped < kMaxDroppedPerStep) {
        const platform::UdpReceive r = socket.receive(buffer, kDiscoveryWaitMicros);
        if (r.status == platform::UdpStatus::WaitFailed) return StepEnd::WaitFailed;
        if (r.status == platform::UdpStatus::TimedOut) return StepEnd::Silent;
        // A failed receive, a foreign port or a length beyond the buffer falls through to the drop
        // count. The length test also keeps the span below within the buffer.
        if (r.status == platform::UdpStatus::Received && r.sourcePort == kGatewayUdpPort &&
            r.length <= static_cast<int>(buffer.size())) {
            const Take take = handle(r, buffer.first(static_cast<size_t>(r.length)));
            if (take == Take::KeptAndFull) return StepEnd::Full;
            if (take == Take::Kept) continue;
        }
        ++dropped;
    }
    return StepEnd::Silent;
}

// Closes the socket and passes the code through, so error paths can do both in one return.
int fail(DiscoverySocket& udp, int code) {
    closeDiscoverySocket(udp);
    return code;
}

bool sendDatagram(DiscoverySocket& udp, uint32_t address, std::span<const uint8_t> bytes) {
    return udp.socket && udp.socket->sendTo(address, kGatewayUdpPort, bytes);
}

// A row counts only if it is listed, its configuration was read and it has an address to send to.
bool rowDiscovered(const GatewayTable& table, int row) {
    return row >= 0 && row < std::min(table.gatewayCount, kMaxGateways) && table.rows[row].configured &&
           table.rows[row].ipAddress != 0;
}

// The interface a listed row was heard on, or null when the row or its interface is not there.
const LocalInterface* rowInterface(const GatewayTable& table, int row) {
    if (row < 0 || row >= std::min(table.gatewayCount, kMaxGateways)) return nullptr;
    const int index = table.replies[row].interfaceIndex;
    if (index < 0 || index >= std::min(table.localCount, kMaxLocalInterfaces)) return nullptr;
    return &table.localInterfaces[index];
}

// Clamping keeps a bad localCount from driving the loops past the interface array.
int interfaceCount(const GatewayTable& table) { return std::clamp(table.localCount, 0, kMaxLocalInterfaces); }

}  // namespace

int openDiscoverySocket(DiscoverySocket& udp) {
    udp.socket = udp.net.openBroadcastSocket(0);
    return udp.socket ? 0 : kDiscoveryNoSocket;
}

int closeDiscoverySocket(DiscoverySocket& udp) {
    udp.socket.reset();
    return 0;
}

int queryLocalInterfaces(DiscoverySocket& udp, GatewayTable& table) {
    // Cleared before the query, so a failure doesn't leave the interfaces of an earlier search in
    // use.
    table.localCount = 0;
    const auto list = udp.net.localInterfaces();
    // No list at all and a list with nothing but loopback are separate errors with separate codes.
    if (!list) return fail(udp, kNoInterfaceList);
    for (const platform::Ipv4Interface& entry : *list) {
        if (entry.address == kLoopbackAddress) continue;
        // Interfaces beyond the table's capacity are left out without an error.
        if (table.localCount == kMaxLocalInterfaces) break;
        table.localInterfaces[table.localCount++] = LocalInterface{entry.address, entry.mask};
    }
    if (table.localCount == 0) return fail(udp, kNoInterfaceBesidesLoopback);
    return 0;
}

// Asks one interface after the other and stores each reply with the index of the interface it came
// in on. Address changes later use that index to broadcast on the same interface.
int identifyGateways(DiscoverySocket& udp, GatewayTable& table) {
    table.gatewayCount = 0;
    const auto query = buildIdentifyQuery();
    std::array<uint8_t, kIdentifyReceiveSize> buffer{};
    for (int i = 0; i < interfaceCount(table) && table.gatewayCount < kMaxGateways; ++i) {
        if (!sendDatagram(udp, directedBroadcast(table.localInterfaces[i]), query)) {
            return fail(udp, kDiscoverySendFailed);
        }
        const StepEnd end = listenForAnswers(*udp.socket, buffer, [&](const platform::UdpReceive& r, auto bytes) {
            const auto mac = parseIdentifyReply(bytes);
            if (!mac) return Take::Dropped;
            table.replies[table.gatewayCount++] = IdentifyReply{r.sourceAddress, *mac, i};
            return table.gatewayCount == kMaxGateways ? Take::KeptAndFull : Take::Kept;
        });
        if (end == StepEnd::WaitFailed) return fail(udp, kDiscoveryWaitFailed);
        // A full table is a success: the remaining interfaces are not asked, as their answers
        // couldn't be stored.
        if (end == StepEnd::Full) return 0;
    }
    // Silence is judged only after all interfaces have been asked, so one without gateways doesn't
    // fail the search.
    return table.gatewayCount > 0 ? 0 : fail(udp, kNoGatewayAnswered);
}

// Configuration replies fill the rows in the order they arrive, which need not be the order of the
// identify replies. The second half therefore joins the two lists by source address to bring in
// the MAC addresses.
int readGatewayConfigs(DiscoverySocket& udp, GatewayTable& table) {
    int filled = 0;
    const auto query = buildConfigQuery();
    std::array<uint8_t, kConfigReceiveSize> buffer{};
    for (int i = 0; i < interfaceCount(table) && filled < kMaxGateways; ++i) {
        if (!sendDatagram(udp, directedBroadcast(table.localInterfaces[i]), query)) {
            return fail(udp, kDiscoverySendFailed);
        }
        const StepEnd end = listenForAnswers(*udp.socket, buffer, [&](const platform::UdpReceive& r, auto bytes) {
            const auto reply = parseConfigReply(bytes);
            if (!reply) return Take::Dropped;
            GatewayRecord& row = table.rows[filled++];
            row.configSource = r.sourceAddress;
            row.ipAddress = reply->ipAddress;
            row.tcpPort = reply->tcpPort;
            row.baudCode = reply->baudCode;
            row.configBlock = reply->block;
            row.configured = true;
            return filled == kMaxGateways ? Take::KeptAndFull : Take::Kept;
        });
        // Full needs no test here: the loop condition then stops further broadcasts, and the
        // matching below still has to run.
        if (end == StepEnd::WaitFailed) return fail(udp, kDiscoveryWaitFailed);
    }
    const int listed = std::clamp(table.gatewayCount, 0, kMaxGateways);
    for (int j = 0; j < listed; ++j) {
        GatewayRecord& row = table.rows[j];
        // Only the first listed replies belong to this search; entries behind them may be older.
        const auto* match = std::find_if(table.replies.begin(), table.replies.begin() + listed,
                                         [&](const IdentifyReply& k) { return k.identifySource == row.configSource; });
        // A row without a matching identify reply keeps its MAC and address fields as they are.
        if (match == table.replies.begin() + listed) continue;
        row.macAddress = match->mac;
        // A gateway that takes its address from the network reports none (0.0.0.0 or 0.0.1.0).
        row.dynamicAddress = row.ipAddress == 0 || row.ipAddress == 0x100;
        // The address the reply came from stands in for the missing one, giving later requests a
        // destination.
        if (row.dynamicAddress) row.ipAddress = row.configSource;
    }
    return 0;
}

// Sends the changed configuration to the one gateway and waits for its answer up to a fixed
// deadline. Returns 0 only for an accepting answer, with the socket still open for the caller to
// close.
int changeGatewayBaud(DiscoverySocket& udp, GatewayTable& table, int baudIndex, int row) {
    if (baudIndex < 0 || baudIndex > 4) return fail(udp, kBadBaudIndex);
    // Also ensures that the row index is valid for the access below and that the configuration
    // block to send back has been read.
    if (!rowDiscovered(table, row)) return fail(udp, kGatewayNotDiscovered);
    GatewayRecord& gateway = table.rows[row];
    gateway.configBlock[kBlockBaudCodeOffset] = static_cast<uint8_t>(4 - baudIndex);
    // Goes to the gateway's own address, not to a broadcast, so other gateways don't receive the
    // new rate.
    if (!sendDatagram(udp, gateway.ipAddress, buildBaudChangeRequest(gateway.configBlock, baudIndex))) {
        return fail(udp, kDiscoverySendFailed);
    }
    std::array<uint8_t, kBaudAckReceiveSize> buffer{};
    // The deadline is fixed once and the remaining time recomputed for each receive. If a foreign
    // datagram arrives 200 ms into the wait, the next receive gets 200000 microseconds less
    // instead of a fresh full wait.
    const int64_t deadlineMicros = udp.clock.nowMs() * 1000 + kBaudAckWaitMicros;
    for (;;) {
        const int64_t left = deadlineMicros - udp.clock.nowMs() * 1000;
        if (left <= 0) return fail(udp, kBaudChangeUnanswered);
        const platform::UdpReceive r = udp.socket->receive(buffer, static_cast<int>(left));
        if (r.status == platform::UdpStatus::WaitFailed) return fail(udp, kDiscoveryWaitFailed);
        if (r.status == platform::UdpStatus::TimedOut) return fail(udp, kBaudChangeUnanswered);
        if (r.status == platform::UdpStatus::ReceiveFailed) return fail(udp, kBaudChangeReceiveFailed);
        // Someone else's datagram is not the gateway's answer: keep waiting for that.
        if (r.sourceAddress != gateway.ipAddress || r.sourcePort != kGatewayUdpPort) continue;
        // Limits the view to the bytes the buffer can hold, even if the reported length is larger
        // or negative.
        const size_t n = static_cast<size_t>(std::clamp(r.length, 0, kBaudAckReceiveSize));
        return baudChangeAccepted(std::span(buffer).first(n)) ? 0 : fail(udp, kBaudChangeRefused);
    }
}

// Broadcasts the new address on the interface the gateway was heard on. No reply is awaited, so 0
// means sent, not applied.
int sendAddressSet(DiscoverySocket& udp, GatewayTable& table, int row, uint32_t newAddress) {
    const LocalInterface* local = rowInterface(table, row);
    if (local == nullptr) return fail(udp, kGatewayNotDiscovered);
    if (!sendDatagram(udp, directedBroadcast(*local), buildAddressSetRequest(table.rows[row].macAddress, newAddress))) {
        return fail(udp, kDiscoverySendFailed);
    }
    // Recorded only after the send succeeded; a failed one keeps the old address in the table.
    table.rows[row].ipAddress = newAddress;
    return 0;
}

int chooseHostNumber(const GatewayTable& table, int row) {
    const LocalInterface* local = rowInterface(table, row);
    if (local == nullptr) return -1;
    const uint32_t network = (local->address & local->mask) & 0xFFFFFF00u;
    const int listed = std::clamp(table.gatewayCount, 0, kMaxGateways);
    for (int host = 100; host <= 253; ++host) {
        bool taken = false;
        for (int j = 0; j < listed && !taken; ++j) {
            // The row's own address is left out, so a gateway may keep the number it already has.
            taken = j != row && (table.rows[j].ipAddress & 0xFF) == static_cast<uint32_t>(host);
        }
        // Never hand a gateway the address of this computer.
        for (int i = 0; i < interfaceCount(table) && !taken; ++i) {
            // Gateways are compared by last byte alone, but interfaces by full address, so the
            // same number on another network doesn't block it.
            taken = table.localInterfaces[i].address == (network | static_cast<uint32_t>(host));
        }
        if (!taken) return host;
    }
    return -1;
}

// Combines the chosen host number with the interface's network and broadcasts it. Unlike
// sendAddressSet, it doesn't write the new address to the table row.
int assignGatewayAddress(DiscoverySocket& udp, GatewayTable& table, int row) {
    const LocalInterface* local = rowInterface(table, row);
    if (local == nullptr) return fail(udp, kGatewayNotDiscovered);
    const int host = chooseHostNumber(table, row);
    if (host < 0) return fail(udp, kNoFreeHostNumber);
    const uint32_t address = ((local->address & local->mask) & 0xFFFFFF00u) | static_cast<uint32_t>(host);
    if (!sendDatagram(udp, directedBroadcast(*local), buildAddressSetRequest(table.rows[row].macAddress, address))) {
        return fail(udp, kDiscoverySendFailed);
    }
    return 0;
}

int setGatewayAddress(DiscoverySocket& udp, GatewayTable& table, uint32_t newGatewayAddress) {
    if (openDiscoverySocket(udp) != 0) return kAddressSocketFailed;
    // sendAddressSet has already closed the socket when it fails. Its detailed code is replaced by
    // one that only says the sending step failed.
    if (sendAddressSet(udp, table, table.selectedGateway, newGatewayAddress) != 0) return kAddressSendFailed;
    closeDiscoverySocket(udp);
    return 0;
}

// Returns 1 when something answers ARP for the address, 0 when nothing did by the last check, and
// a separate code when the ARP table can't be read, so that isn't mistaken for a free address.
int probeAddressInUse(platform::UdpNet& net, platform::Clock& clock, uint32_t address) {
    net.provokeArp(address);
    // The first look comes without a sleep, so an entry already there is reported at once. After
    // it come up to kArpChecks more looks, each following one interval.
    for (int check = 0; check <= kArpChecks; ++check) {
        if (check > 0) clock.sleepMs(kArpCheckIntervalMs);
        const auto complete = net.arpEntryComplete(address);
        if (!complete) return kArpTableUnreadable;
        if (*complete) return 1;
    }
    return 0;
}

}  // namespace rxq
