#pragma once
// Cuts the byte stream a module receptor hears into frames: a frame starts with a lead character
// and ends with the first carriage return from its fifth byte on (raw parameter bytes sit before
// it). Bytes before a lead character are noise; a pause longer than the gap drops a partial frame.
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class Framer {
public:
    explicit Framer(int64_t gapMs = 20) : gapMs_(gapMs) {}
    std::vector<std::vector<uint8_t>> feed(std::span<const uint8_t> bytes, int64_t nowMs);
    void reset() { partial_.clear(); }

private:
    int64_t gapMs_;
    int64_t lastMs_ = 0;
    std::vector<uint8_t> partial_;
};

bool isLeadCharacter(uint8_t c);

}  // namespace sim
