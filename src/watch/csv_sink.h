#pragma once
// The watch's CSV log: a header when the file starts empty, then one row per reading; "-" is
// standard output. Every write is checked: the readings of a pass that could not be written whole
// are counted as lost, and a file never keeps a torn row (it is cut back to its last whole row,
// also when a log that an earlier run left torn is appended to).
#include <cstdint>
#include <cstdio>
#include <string>

#include "watch/reading.h"

namespace rxq::watch {

class CsvSink {
public:
    CsvSink() = default;
    ~CsvSink();
    CsvSink(const CsvSink&) = delete;
    CsvSink& operator=(const CsvSink&) = delete;

    // false with error set when the file cannot be written. `append` keeps what is there.
    bool open(const std::string& path, bool append, std::string& error);
    // Whole rows only: each pass is written and flushed at once. false with error set when the
    // pass could not be written; its readings then count as lost.
    bool write(const Pass& pass, std::string& error);
    // Readings that could not be written.
    uint64_t lostReadings() const { return lost_; }

private:
    bool writeAll(const std::string& bytes);
    std::FILE* file_ = nullptr;
    bool own_ = false;
    std::string path_;
    long whole_ = 0;  // the file's length up to its last whole row
    uint64_t lost_ = 0;
};

// The length of the file up to and with its last line end (0 for a file without one), -1 when it
// cannot be read.
long wholeRowsLength(std::FILE* file);

}  // namespace rxq::watch
