#pragma once
// A module's parameter and numbering reads, each reply taken only in form and, where a flipped bit
// must never decide, only when two agree: what rxqctl's changes and every module read share.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "link/commands.h"
#include "link/link_state.h"
#include "modules/module_replies.h"
#include "modules/module_table.h"

namespace rxq {

// How often a parameter read is made at most before the module counts as not answering it.
inline constexpr int kParamReads = 3;

// A parameter read as checked: the reply's bytes once `agreeing` replies in form were the same.
struct CheckedReply {
    std::optional<std::vector<uint8_t>> bytes;
    int answered = 0;   // exchanges that brought a reply, in form or not
    int outOfForm = 0;  // of them, the replies whose form was wrong
    bool linkLost = false;
};
// `received` counts the reply's own characters, after any echo.
using ReplyCheck = std::function<bool(const ReplyView& reply, int received)>;
// Exchanges the five-byte `frame` (a `which` read of `units` sensors or units) up to kParamReads
// times, until `agreeing` replies in `form` (1, or 2 where a flipped bit must never decide) are the
// same bytes.
CheckedReply checkedReply(LinkContext& link, const CommandFrame& frame, Command which, const ReplyCheck& form,
                          int agreeing, int units = 0);

// The numbering of the first `channels` channels of `module`, read as the search reads it but each
// reply taken only in form (">", the address, 0x00, the channel's count, as many numbers, CR; or
// the module's refusal, which leaves the channel as it was): a cut reply or another module's is
// never taken for the numbers. `failedChannel`: the channel no reply in form came for, or -1.
struct CheckedNumbering {
    int failedChannel = -1;
    bool answered = false;  // the failed channel's reads brought replies, out of form
    long outOfForm = 0;
    bool linkLost = false;
};
CheckedNumbering checkedNumbering(LinkContext& link, ModuleRecord& module, int channels);

}  // namespace rxq
