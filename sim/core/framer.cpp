/*
 * Gathers bytes into frames, keeping an unfinished one between feed() calls.
 */
#include "core/framer.h"

#include <string_view>

namespace sim {

namespace {
constexpr size_t kMaxFrame = 64;
}

bool isLeadCharacter(uint8_t c) { return std::string_view("$%#&*/^~@").find(static_cast<char>(c)) != std::string_view::npos; }

std::vector<std::vector<uint8_t>> Framer::feed(std::span<const uint8_t> bytes, int64_t nowMs)
{
    // The pause is measured between calls, and one exactly as long as the gap keeps the partial
    // frame.
    if (!partial_.empty() && nowMs - lastMs_ > gapMs_)
        partial_.clear();
    lastMs_ = nowMs;
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t b : bytes) {
        if (partial_.empty() && !isLeadCharacter(b))
            continue;
        partial_.push_back(b);
        if (b == '\r' && partial_.size() >= 5) {
            frames.push_back(std::move(partial_));
            partial_.clear();
        } else if (partial_.size() > kMaxFrame) {
            // A carriage return as 65th byte still completes a frame; any other byte there
            // discards everything collected.
            partial_.clear();
        }
    }
    return frames;
}

}  // namespace sim
