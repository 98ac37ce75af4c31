/*
 * Splits CSV text into field views in a single walk, tracking quotes by parity, and gives the
 * records only if the text ends exactly at a line end.
 */
#include "csv_check.h"

namespace fuzz {

std::optional<CsvRecords> csvRecords(std::string_view text)
{
    CsvRecords records;
    records.fields.reserve(64);
    records.ends.reserve(8);
    size_t start = 0;  // of the field going on
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A doubled quote inside a field flips this twice and leaves it unchanged.
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ',' || c == '\n')) {
            records.fields.push_back(text.substr(start, i - start));
            start = i + 1;
            if (c == '\n')
                records.ends.push_back(records.fields.size());
        }
    }
    const size_t ended = records.ends.empty() ? 0 : records.ends.back();
    if (quoted || start != text.size() || records.fields.size() != ended)
        return std::nullopt;
    return records;
}

}  // namespace fuzz
