// The gateway TCP link's receive path with a gateway that answers each frame with segments cut
// from the input (input_gateway.h): any sizes, any times, closing the connection whenever it likes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "byte_reader.h"
#include "input_gateway.h"
#include "link/commands.h"
#include "link/gateway_link.h"
#include "link/link_state.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bus baud index, then per exchange: searching or not (bit 0) and the end rule (bit 1), the
    // expected reply length, and what the gateway answers.
    fuzz::ByteReader input({data, size});
    platform::VirtualClock clock;
    platform::FakeTcpNet net(clock);
    fuzz::InputGateway gateway(input, rxq::kRxBufferSize + 200);
    net.listen({10, 0, 0, 2}, 10001, &gateway);
    platform::FakeSerialPorts ports;

    rxq::LinkSettings settings;
    settings.converterKind = rxq::ConverterKind::NetTo485;
    settings.baudIndex = input.byte() % 5;
    rxq::LinkState state;
    state.hostEntry = "10.0.0.2";
    state.portEntry = 10001;
    rxq::LinkContext link{settings, state, clock, ports, &net};
    if (rxq::openGatewayLink(link) != 0)
        return 0;

    const rxq::CommandFrame frame = rxq::shortFrame('$', 0x01, 'M');  // a text reply; binary ones in fuzz_reply_end
    for (int exchange = 0; exchange < 8 && !input.empty() && state.gatewaySocket; ++exchange) {
        const uint8_t mode = input.byte();
        state.searchActive = mode & 1;
        state.replyEndRule = mode & 2;
        const int replyLength = input.word() % (rxq::kRxBufferSize + 200);
        const int result = rxq::networkExchange(link, frame.length, frame.data(), replyLength);
        if (result > rxq::kRxBufferSize)
            std::abort();
    }
    rxq::closeGatewayLink(link);
    return 0;
}
