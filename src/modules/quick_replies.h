#pragma once
// What the quick search heard: the bytes that came back while it probed, cut at each CR. A token
// "!AA..." is the answer of the module at AA, whichever probe it followed (a late answer is told
// from the next address's by its digits); "$AAM" is a converter's echo of a probe; anything else is
// noise, most likely two drivers on the half-duplex bus at once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rxq {

struct ProbeScan {
    std::vector<uint8_t> answered;  // in the order heard
    std::vector<std::vector<uint8_t>> answers;  // each answer's bytes, CR included, as answered
    bool garbled = false;
    size_t consumed = 0;            // bytes up to and including the last CR
};

ProbeScan scanProbeStream(std::span<const uint8_t> bytes);

}  // namespace rxq
