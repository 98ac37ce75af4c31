/*
 * Collects a TrafficLog's output in a growing memory buffer, which lines() can parse again at any
 * time.
 */
#pragma once
// A traffic log written into memory, every line stamped "T", read back as tab-separated fields.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "link/traffic_log.h"

namespace support {

struct MemoryLog {
    char* data = nullptr;
    size_t size = 0;
    // Members are initialised in this order: the stream needs data and size, and the log needs the
    // stream.
    std::FILE* file = open_memstream(&data, &size);
    rxq::TrafficLog log{file, false, [] { return std::string("T"); }};
    ~MemoryLog()
    {
        std::fclose(file);
        std::free(data);
    }
    std::vector<std::vector<std::string>> lines()
    {
        // The stream updates data and size only on a flush or close.
        std::fflush(file);
        std::vector<std::vector<std::string>> out;
        std::istringstream text(std::string(data, size));
        for (std::string line; std::getline(text, line);) {
            std::vector<std::string> fields;
            std::istringstream row(line);
            for (std::string field; std::getline(row, field, '\t');)
                fields.push_back(field);
            // getline yields no empty last field, so "a\tb\t" would give two instead of three.
            if (!line.empty() && line.back() == '\t')
                fields.emplace_back();
            out.push_back(fields);
        }
        return out;
    }
};

}  // namespace support
