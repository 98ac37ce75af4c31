#pragma once
// The backup as a JSON document (schema kBackupSchema, described by the shipped JSON Schema) and the
// reading of such a file: every value checked before any of it is used, so a file that is not JSON,
// holds a number out of its range or the same sensor twice, or comes from a newer schema is refused
// with one line naming the place.
#include <nlohmann/json.hpp>

#include <string>
#include <variant>

#include "backup/bus_backup.h"

namespace rxq::backup {

nlohmann::json backupJson(const BusBackup& backup);
nlohmann::json moduleJson(const ModuleBackup& module);

struct ParseError {
    std::string line;  // what is wrong and where, without the file's name
};

std::variant<BusBackup, ParseError> parseBackup(const std::string& text);

}  // namespace rxq::backup
