#pragma once
// Whether a text is one valid JSON value. The check is built without the fuzzer's coverage (but with
// the sanitizers): its own branches say nothing of the code under test, and they would cost each run
// many times what the code under test costs.
#include <string>

namespace fuzz {

bool validJson(const std::string& text);

}  // namespace fuzz
