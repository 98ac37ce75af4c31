#pragma once
// The records of a CSV text a target wrote, built without the fuzzer's coverage (but with the
// sanitizers), as json_check.* is: a character at a time, its branches would cost each run more
// than the code under test and say nothing of it.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

// Each record's fields as views into the text, a line end inside double quotes being part of its
// field (the quotes are kept).
struct CsvRecords {
    std::vector<std::string_view> fields;
    std::vector<size_t> ends;  // record i is fields [ends[i - 1], ends[i])

    size_t size() const { return ends.size(); }
    std::span<const std::string_view> operator[](size_t i) const
    {
        const size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::span(fields).subspan(begin, ends[i] - begin);
    }
};

// None when the text does not end with a whole record.
std::optional<CsvRecords> csvRecords(std::string_view text);

}  // namespace fuzz
