/*
 * The constructor and destructor are defined here because destroying the unique_ptr members needs
 * the complete device and socket types, and link_state.h only forward-declares TcpSocket.
 */
#include "link/link_state.h"

#include "platform/tcp.h"
#include "platform/serial_device.h"

namespace rxq {

LinkState::LinkState() = default;
LinkState::~LinkState() = default;

}  // namespace rxq
