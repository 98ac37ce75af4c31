#pragma once
// The link's byte escaping, as rxqctl prints replies and module fields.
#include "link/escape_text.h"

namespace rxq::ctl {

using rxq::escapeBytes;

}  // namespace rxq::ctl
