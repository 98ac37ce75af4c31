#pragma once
// A gateway whose answer to every frame is cut from the fuzz input: a segment count (0..3), then
// per segment its delay in ms (bit 7: the connection closes after it) and a piece of up to
// `longest` bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "byte_reader.h"
#include "platform/fake_tcp.h"

namespace fuzz {

class InputGateway final : public platform::TcpFarEnd {
public:
    InputGateway(ByteReader& input, int longest) : input_(input), longest_(longest) {}
    std::vector<platform::TcpSegment> receive(std::span<const uint8_t>, int64_t nowMs) override
    {
        std::vector<platform::TcpSegment> out;
        const int count = input_.byte() % 4;
        for (int i = 0; i < count && !input_.empty(); ++i) {
            const uint8_t timing = input_.byte();
            nowMs += timing & 0x7F;
            out.push_back({nowMs, input_.bytes(input_.word() % longest_), (timing & 0x80) != 0});
        }
        return out;
    }

private:
    ByteReader& input_;
    int longest_;
};

}  // namespace fuzz
