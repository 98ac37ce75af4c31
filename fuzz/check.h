// The one way a fuzz target says an invariant broke: abort, so that libFuzzer keeps the input.
#pragma once

#include <cstdlib>

// A harness's own check, built without coverage feedback: its branches say nothing of the code
// under test, and libFuzzer would keep their features and pay for them at every run.
#define FUZZ_CHECK_FUNCTION __attribute__((no_sanitize("coverage")))

namespace fuzz {

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace fuzz
