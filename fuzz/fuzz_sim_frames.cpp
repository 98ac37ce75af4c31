// The simulated bus of the demo scenario hearing anything: bytes cut into frames by the serial
// converter or the gateway's TCP side, and frames put on the bus directly, at any rate and pace.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_reader.h"
#include "core/scenario.h"
#include "simulation_at_start.h"

namespace {

constexpr std::array<int, 6> kBauds{2400, 4800, 9600, 19200, 38400, 1200};

fuzz::SimulationAtStart& demo()
{
    static auto* const kept = new fuzz::SimulationAtStart(sim::loadScenarioFile(RXQ_SOURCE_DIR "/sim/scenarios/demo.json"));
    return *kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Chunks: a control byte (bits 0-1 the way in: serial, gateway, bus; bits 2-4 the rate), a
    // pause in ms, then a piece.
    fuzz::ByteReader input({data, size});
    sim::Simulation& simulation = demo().simulation();
    int64_t nowMs = 0;
    while (!input.empty()) {
        const uint8_t control = input.byte();
        nowMs += input.byte();
        const std::vector<uint8_t> bytes = input.bytes(input.word() % 600);
        const int baud = kBauds[(control >> 2) % kBauds.size()];
        switch (control & 3) {
        case 0: (void)simulation.serial().receive(bytes, baud, nowMs); break;
        case 1: (void)simulation.gateway().receive(bytes, nowMs); break;
        default: (void)simulation.bus().hear(bytes, baud, nowMs, "fuzz"); break;
        }
    }
    demo().restart();
    return 0;
}
