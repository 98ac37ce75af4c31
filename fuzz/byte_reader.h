#pragma once
// Reads a fuzz input front to back, so that seed inputs can be written by hand: a byte here, a
// 16-bit length there, then that many bytes. Past the end everything reads as 0 or empty.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzz {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    bool empty() const { return pos_ >= data_.size(); }
    uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    uint16_t word() { return static_cast<uint16_t>((byte() << 8) | byte()); }  // high byte first
    std::vector<uint8_t> bytes(size_t n)
    {
        n = std::min(n, data_.size() - std::min(pos_, data_.size()));
        std::vector<uint8_t> out(data_.begin() + static_cast<ptrdiff_t>(pos_), data_.begin() + static_cast<ptrdiff_t>(pos_ + n));
        pos_ += n;
        return out;
    }
    // A piece: its 16-bit length, then its bytes.
    std::vector<uint8_t> piece() { return bytes(word()); }
    std::span<const uint8_t> rest() const { return data_.subspan(std::min(pos_, data_.size())); }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Runs the steps in turn, each only while the input still holds its first answer: once it is used
// up, the far end is silent for good and every step after it would only repeat the no-reply path
// (a frame sent again and again with the retries' waits) that an empty answer reaches as well.
template <typename... Steps>
void whileInputLasts(const ByteReader& input, Steps&&... steps)
{
    (void)((!input.empty() && (steps(), true)) && ...);
}

}  // namespace fuzz
