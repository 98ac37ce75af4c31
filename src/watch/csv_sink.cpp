/*
 * Writes readings as CSV to a file or to standard output. open picks the stream, checks an
 * existing log's header when appending and writes the header where needed; write then adds a
 * pass's rows. open must have succeeded before write, which uses the stream unchecked.
 */
#include "watch/csv_sink.h"

#include <cerrno>
#include <cstring>

namespace rxq::watch {

CsvSink::~CsvSink()
{
    // Standard output is never owned, so it stays open for the rest of the program.
    if (own_ && file_)
        std::fclose(file_);
}

bool CsvSink::open(const std::string& path, bool append, std::string& error)
{
    if (path == "-") {
        file_ = stdout;
    } else {
        // Rows go only under their own header: a log of other columns is not appended to.
        if (append) {
            if (std::FILE* old = std::fopen(path.c_str(), "r")) {
                char first[512] = {};
                const bool hasLine = std::fgets(first, sizeof first, old) != nullptr;
                std::fclose(old);
                // An empty file has no line and is accepted. fgets keeps the newline, so it takes
                // part in the comparison.
                if (hasLine && csvHeader() != first) {
                    error = path + " holds a log of other columns; give a new file";
                    return false;
                }
            }
        }
        file_ = std::fopen(path.c_str(), append ? "a" : "w");
        if (!file_) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        own_ = true;
    }
    // The "-" test comes first so that ftell is not asked about standard output, which may be a
    // pipe without a position.
    if (path == "-" || std::ftell(file_) == 0) {
        const std::string header = csvHeader();
        std::fwrite(header.data(), 1, header.size(), file_);
        std::fflush(file_);
    }
    return true;
}

void CsvSink::write(const Pass& pass)
{
    std::string rows;
    for (const Reading& r : pass)
        rows += csvRow(r);
    // The rows are joined first so the pass goes out in one call.
    std::fwrite(rows.data(), 1, rows.size(), file_);
    std::fflush(file_);
}

}  // namespace rxq::watch
