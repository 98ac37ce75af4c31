#pragma once
// The waits of the serial command exchange, as pure functions of the link parameters. A baud index
// or converter kind outside 0..4 is clamped into range so no table is ever indexed out of bounds.
#include "link/link_state.h"

namespace rxq {

inline constexpr int kWaitUnitMs = 10;

// Units of kWaitUnitMs that sendAndWait waits after writing an n-byte frame whose reply is r bytes.
int replyWaitUnits(int baudIndex, ConverterKind kind, int n, int r, bool searching);

// The same wait in milliseconds.
inline int replyWaitMs(int baudIndex, ConverterKind kind, int n, int r, bool searching)
{
    return replyWaitUnits(baudIndex, kind, n, r, searching) * kWaitUnitMs;
}

// Milliseconds slept between detecting a reply and reading it, with t = n + m, truncated toward zero.
// The exchange passes m = r while searching and m = r + 1 otherwise.
int postReplyWaitMs(int baudIndex, ConverterKind kind, int n, int m);

}  // namespace rxq
