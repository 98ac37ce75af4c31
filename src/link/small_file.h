#pragma once
// The program's small files in the start directory (the settings record, the timing choice):
// read bounded, replaced whole through a temporary file, so a failed or interrupted save leaves
// the old file as it was.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rxq {

// NAME in the start directory (the current directory when none is set).
std::string inStartDirectory(const std::string& startDirectory, const std::string& name);

// Up to `most` bytes from the head of the file; none when it cannot be opened.
std::optional<std::string> readFileHead(const std::string& path, size_t most);

enum class FileReplace { Done, OpenFailed, WriteFailed, RenameFailed };

// Writes `bytes` to PATH.tmp (never through a link planted there), syncs it and renames it over
// PATH; on any failure the temporary file is removed and PATH is untouched.
FileReplace replaceFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace rxq
