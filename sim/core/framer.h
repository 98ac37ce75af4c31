#pragma once
// Cuts the byte stream a module receptor hears into frames: a frame starts with a lead character
// and ends with the first carriage return from its fifth byte on (raw parameter bytes sit before
// it). Bytes before a lead character are noise; a pause longer than the gap drops a partial frame.
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

bool isLeadCharacter(uint8_t c);

class Framer {
public:
    static constexpr size_t kMaxFrame = 64;

    explicit Framer(int64_t gapMs = 20) : gapMs_(gapMs) { partial_.reserve(kMaxFrame + 1); }

    // Calls onFrame(std::span<const uint8_t>) for each frame completed by `bytes`, in order; the
    // span lasts until onFrame returns. The partial frame is kept in place between calls.
    template <typename OnFrame>
    void feed(std::span<const uint8_t> bytes, int64_t nowMs, OnFrame&& onFrame)
    {
        if (!partial_.empty() && nowMs - lastMs_ > gapMs_)
            partial_.clear();
        lastMs_ = nowMs;
        for (uint8_t b : bytes) {
            if (partial_.empty() && !isLeadCharacter(b))
                continue;
            partial_.push_back(b);
            if (b == '\r' && partial_.size() >= 5) {
                onFrame(std::span<const uint8_t>(partial_));
                partial_.clear();
            } else if (partial_.size() > kMaxFrame) {
                partial_.clear();
            }
        }
    }
    void reset() { partial_.clear(); }

private:
    int64_t gapMs_;
    int64_t lastMs_ = 0;
    std::vector<uint8_t> partial_;
};

}  // namespace sim
