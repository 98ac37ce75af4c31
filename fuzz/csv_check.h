#pragma once
// The records of a CSV text a target wrote, built without the fuzzer's coverage (but with the
// sanitizers), as json_check.* is: a character at a time, its branches would cost each run more
// than the code under test and say nothing of it.
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

// Each record's fields, a line end inside double quotes being part of its field (the quotes are
// kept); none when the text does not end with a whole record.
std::optional<std::vector<std::vector<std::string>>> csvRecords(const std::string& text);

}  // namespace fuzz
