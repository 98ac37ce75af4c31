#pragma once
// Checks of the JSON a target writes, built without the fuzzer's coverage (but with
// the sanitizers): its own branches say nothing of the code under test, and they would cost each run
// many times what the code under test costs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// Whether a text is one valid JSON value.
bool validJson(std::string_view text);

// Whether a text is whole UTF-8 (no cut sequence, overlong form, surrogate or code past U+10FFFF):
// what the watch's JSON and CSV take as it is.
bool wholeUtf8(std::string_view text);

// Whether a text is one valid JSON object, and its top-level "pass" (an integer) and "failed" (a
// boolean), taken as the parser goes through it (no tree built).
struct TopMembers {
    bool object = false;
    std::optional<int64_t> pass;
    std::optional<bool> failed;
};
TopMembers topMembers(const std::string& text);

}  // namespace fuzz
