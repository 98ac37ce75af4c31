// The one way a fuzz target says an invariant broke: abort, so that libFuzzer keeps the input.
#pragma once

#include <cstdlib>

namespace fuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace fuzz
