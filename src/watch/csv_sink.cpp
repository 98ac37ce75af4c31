#include "watch/csv_sink.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rxq::watch {

CsvSink::~CsvSink()
{
    // Standard output is never owned, so it stays open for the rest of the program.
    if (own_ && file_)
        std::fclose(file_);
}

long wholeRowsLength(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    // Back from the end to the last line end, a block at a time.
    char block[4096];
    for (long end = size; end > 0;) {
        const long start = end > static_cast<long>(sizeof block) ? end - static_cast<long>(sizeof block) : 0;
        if (std::fseek(file, start, SEEK_SET) != 0)
            return -1;
        const size_t n = std::fread(block, 1, static_cast<size_t>(end - start), file);
        if (n != static_cast<size_t>(end - start))
            return -1;
        for (size_t i = n; i > 0; --i)
            if (block[i - 1] == '\n')
                return start + static_cast<long>(i);
        end = start;
    }
    return 0;
}

bool CsvSink::open(const std::string& path, bool append, std::string& error)
{
    path_ = path;
    if (path == "-") {
        file_ = stdout;
    } else {
        file_ = std::fopen(path.c_str(), append ? "a+" : "w");
        if (!file_) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        own_ = true;
        whole_ = append ? wholeRowsLength(file_) : 0;
        if (whole_ < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        // Rows go only under their own header: a log of other columns is not appended to.
        if (whole_ > 0) {
            char first[512] = {};
            std::rewind(file_);
            if (!std::fgets(first, sizeof first, file_) || csvHeader() != first) {
                error = path + " holds a log of other columns; give a new file";
                return false;
            }
        }
        // A row an earlier run could not finish is cut off: the rows appended now stand on
        // their own lines.
        if (append && ::ftruncate(fileno(file_), whole_) != 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        std::fseek(file_, 0, SEEK_END);
    }
    if (path == "-") {
        writeAll(csvHeader());  // a standard output that fails keeps its error for rxqctl to say
        return true;
    }
    if (whole_ == 0) {
        if (!writeAll(csvHeader())) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool CsvSink::writeAll(const std::string& bytes)
{
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    const bool flushed = std::fflush(file_) == 0;
    if (written && flushed) {
        if (own_)
            whole_ = std::ftell(file_);
        return true;
    }
    const int failure = errno;
    // What reached the file of a pass that did not go whole is cut back off, and what stdio still
    // holds of it is dropped, so the next pass starts on a line of its own.
    // Standard output keeps its error, which ends rxqctl.
    if (own_) {
        __fpurge(file_);
        std::clearerr(file_);
        if (::ftruncate(fileno(file_), whole_) == 0)
            std::fseek(file_, whole_, SEEK_SET);
    }
    errno = failure;
    return false;
}

bool CsvSink::write(const Pass& pass, std::string& error)
{
    std::string rows;
    for (const Reading& r : pass)
        rows += csvRow(r);
    if (writeAll(rows))
        return true;
    lost_ += pass.size();
    error = "cannot write " + (path_ == "-" ? std::string("standard output") : path_) + ": " + std::strerror(errno);
    return false;
}

}  // namespace rxq::watch
