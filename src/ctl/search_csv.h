#pragma once
// The search table as CSV for the plant's records: one header row and one row per module, fields
// quoted as RFC 4180 says (a field with a comma, quote or line break in quotes, its quotes
// doubled), lines ending in LF like every CSV of rxqctl: the watch appends to its files, which
// must keep one line end.
#include <string>
#include <string_view>
#include <vector>

#include "modules/module_table.h"

namespace rxq::ctl {

std::string csvField(std::string_view text);
std::string csvRow(const std::vector<std::string>& fields);

// The header row and a row per slot 0..moduleCount-1 (alarm values for storage models only).
// baud is the bus rate the search ran at.
std::string searchCsv(const ModuleTable& table, int baud);

// Writes text to path ("-": standard output). A file is written beside its final name and renamed
// over it only when complete, so an old file is never left half overwritten. false with one
// operator line in error.
bool writeTextOutput(const std::string& path, const std::string& text, std::string& error);

}  // namespace rxq::ctl
