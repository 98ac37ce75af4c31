/*
 * Sleeps on the link's clock unless skipIdlePauses is set, then logs the wait actually taken,
 * which is 0 when skipped.
 */
#include "link/idle_pause.h"

#include <string>

#include "link/link_state.h"
#include "link/traffic_log.h"
#include "platform/clock.h"

namespace rxq {

void idlePause(LinkContext& link, int ms, std::string_view why)
{
    const bool skip = link.state.skipIdlePauses;
    if (!skip)
        link.clock.sleepMs(ms);
    logWait(link, skip ? 0 : ms, std::string(why) + (skip ? ": skipped, nothing on the bus waits for it" : ""));
}

}  // namespace rxq
