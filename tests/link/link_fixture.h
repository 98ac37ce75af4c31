#pragma once
// A serial link on the fake line and the virtual clock, opened as COM1, with a scripted far end.
#include <optional>
#include <string>
#include <vector>

#include "link/link_state.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/scripted_far_end.h"

namespace rxq::testing {

inline constexpr const char* kFakeCom1 = "/fake/com1";

struct FakeLink {
    platform::VirtualClock clock;
    platform::ScriptedFarEnd farEnd{platform::silent()};
    platform::FakeSerialLine line{clock, &farEnd, false};
    platform::FakeSerialPorts ports;
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    std::vector<int64_t> sleeps;  // every advance of the clock, in order

    FakeLink()
    {
        ports.add(kFakeCom1, line);
        link.env = [](std::string_view name) -> std::optional<std::string> {
            if (name == "RXQ5300_COM1")
                return std::string(kFakeCom1);
            return std::nullopt;
        };
        clock.onAdvance([this, last = clock.nowMs()](int64_t now) mutable {
            sleeps.push_back(now - last);
            last = now;
        });
    }

    // Opens COM1 with the given kind and baud index and forgets the sleeps and writes so far.
    bool open(ConverterKind kind, int baudIndex)
    {
        settings.comPort = 1;
        settings.converterKind = kind;
        settings.baudIndex = baudIndex;
        const bool opened = openSerialLink(link) == 1;
        sleeps.clear();
        return opened;
    }
};

}  // namespace rxq::testing
