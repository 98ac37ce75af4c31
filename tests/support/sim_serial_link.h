#pragma once
// The program's serial link on COM1 (9600 baud) over the fake line, with a simulated bus behind it,
// on the test's virtual clock: opened when built.
#include <memory>
#include <optional>
#include <string>

#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "support/sim_far_end.h"

namespace support {

struct SimSerialLink {
    explicit SimSerialLink(std::unique_ptr<SimulatedBus> simulated = simulatedBus("demo")) : sim(std::move(simulated))
    {
        ports.add("/fake/com1", line);
        link.env = [](std::string_view name) -> std::optional<std::string> {
            return name == "RXQ5300_COM1" ? std::optional<std::string>("/fake/com1") : std::nullopt;
        };
        settings.comPort = 1;
        settings.baudIndex = 2;
        opened = rxq::openSerialLink(link) == 1;
    }

    std::unique_ptr<SimulatedBus> sim;
    platform::VirtualClock clock;
    platform::FakeSerialLine line{clock, &sim->farEnd, false};
    platform::FakeSerialPorts ports;
    rxq::LinkSettings settings;
    rxq::LinkState state;
    rxq::LinkContext link{settings, state, clock, ports};
    bool opened = false;
};

}  // namespace support
