#pragma once
// A backup on disk: read bounded and parsed whole before anything of it is used, written whole
// through a temporary file so an interrupted save leaves the last complete file.
#include <cstddef>
#include <string>
#include <variant>

#include "backup/backup_json.h"

namespace rxq::backup {

// A bus of 256 modules of 8 full channels stays well below this.
inline constexpr size_t kLargestBackupFile = size_t{16} << 20;

// The document, or one line saying why the file is refused (its name first).
std::variant<BusBackup, ParseError> readBackupFile(const std::string& path);
// false with one line in `error`.
bool writeBackupFile(const std::string& path, const BusBackup& backup, std::string& error);

}  // namespace rxq::backup
