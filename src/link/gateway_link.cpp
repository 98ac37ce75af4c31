#include "link/gateway_link.h"

namespace rxq {

int networkExchange(LinkContext& link, int, const uint8_t*, int)
{
    (void)link;
    return -4;  // link not open when sending, until the gateway link exists
}

}  // namespace rxq
