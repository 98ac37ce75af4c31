#pragma once
// A pause between two exchanges that the caller's pacing asks for, not the bus: taken as
// prescribed, or skipped where the link says so (rxqctl under the end rule). Either way the
// traffic log says what was waited and why.
#include <string_view>

namespace rxq {

struct LinkContext;

void idlePause(LinkContext& link, int ms, std::string_view why);

}  // namespace rxq
