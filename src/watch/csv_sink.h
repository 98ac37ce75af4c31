#pragma once
// The watch's CSV log: a header when the file starts empty, then one row per reading; "-" is
// standard output.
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
    // Whole rows only: each pass is written and flushed at once.
    void write(const Pass& pass);

private:
    std::FILE* file_ = nullptr;
    bool own_ = false;
};

}  // namespace rxq::watch
