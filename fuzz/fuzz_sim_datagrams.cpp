// The simulated gateway's UDP side hearing a run of datagrams, each a piece of the input: baud
// changes and address sets carry over to the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_reader.h"
#include "core/discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    sim::GatewayConfig config = sim::makeGatewayConfig({0x00, 0x20, 0x4A, 0x10, 0x20, 0x30}, {192, 168, 1, 120}, 10001, 9600);
    for (int i = 0; i < 16 && !input.empty(); ++i) {
        const std::vector<uint8_t> datagram = input.bytes(input.word() % 2000);
        (void)sim::answerDatagram(config, datagram);
        (void)config.baud();
    }
    return 0;
}
