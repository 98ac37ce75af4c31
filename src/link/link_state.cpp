#include "link/link_state.h"

#include "platform/net.h"
#include "platform/serial_device.h"

namespace rxq {

LinkState::LinkState() = default;
LinkState::~LinkState() = default;

}  // namespace rxq
