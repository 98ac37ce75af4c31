#include "csv_check.h"

namespace fuzz {

std::optional<std::vector<std::vector<std::string>>> csvRecords(const std::string& text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == ',') {
            fields.emplace_back();
        } else if (!quoted && c == '\n') {
            records.push_back(std::move(fields));
            fields.assign(1, {});
        } else {
            fields.back() += c;
        }
    }
    if (quoted || fields.size() != 1 || !fields.back().empty())
        return std::nullopt;
    return records;
}

}  // namespace fuzz
