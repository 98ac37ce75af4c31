/*
 * Joins the JSON form of a backup to the disk: the reader checks the size and then hands the text
 * to parseBackup, the writer builds the whole text before replacing the file, and both report a
 * failure as one line beginning with the path.
 */
#include "backup/backup_file.h"

#include "link/small_file.h"

namespace rxq::backup {

std::variant<BusBackup, ParseError> readBackupFile(const std::string& path)
{
    // Asking for one byte past the limit tells a file of exactly 16 MiB, which passes, from a
    // larger one.
    const auto text = readFileHead(path, kLargestBackupFile + 1);
    if (!text)
        return ParseError{path + ": cannot be read"};
    if (text->size() > kLargestBackupFile)
        return ParseError{path + ": larger than a bus backup can be"};
    auto parsed = parseBackup(*text);
    if (auto* error = std::get_if<ParseError>(&parsed))
        error->line = path + ": " + error->line;
    return parsed;
}

bool writeBackupFile(const std::string& path, const BusBackup& backup, std::string& error)
{
    // Bytes that are not UTF-8 become replacement characters; the default handler would throw.
    const std::string text = backupJson(backup).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const FileReplace done =
        replaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (done == FileReplace::Done)
        return true;
    error = path + (done == FileReplace::OpenFailed ? ": cannot be created" : ": cannot be written whole");
    return false;
}

}  // namespace rxq::backup
