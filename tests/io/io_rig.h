#pragma once
// The program on fakes with its link open and the bus searched, so an IO dialog can be run on any
// module of the scenario.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mainwin/app_rig.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/fake_serial_line.h"

namespace rxq::iotest {

struct IoRig {
    explicit IoRig(std::unique_ptr<support::SimulatedBus> simulated = support::simulatedBus("demo")) : rig(std::move(simulated))
    {
        opened = openSerialLink(app.link) == 1;
        echoTest(app.link);
        SearchEngine engine(app.link, app.modules);
        runSearch(engine, rig.clock, [](const SearchProgress&) { return true; });
        bus().log().clear();
    }

    // Makes the module at `address` the current one; false when the search did not find it.
    bool select(uint8_t address)
    {
        for (int i = 0; i < app.modules.moduleCount; ++i)
            if (app.modules.slots[static_cast<size_t>(i)].address == address) {
                app.modules.currentModule = i;
                return true;
            }
        return false;
    }

    sim::Bus& bus() { return rig.sim->bus(); }
    sim::Module& module(uint8_t address) { return *bus().module(address); }
    std::vector<std::string> heard() const { return rig.sim->bus().log().heardFrames(); }

    testrig::AppRig rig;
    App& app = rig.app;
    IoContext cx = ioContext(app);
    ui::testing::ScriptedDesktop& desk = rig.desktop;
    bool opened = false;
};

// Replies to the frames that begin with `lead` pass through `mangle`.
class MangledReplies final : public platform::LineFarEnd {
public:
    MangledReplies(platform::LineFarEnd& inner, char lead, std::function<void(std::vector<uint8_t>&)> mangle)
        : inner_(inner), lead_(lead), mangle_(std::move(mangle))
    {
    }
    std::vector<platform::Emission> receive(std::span<const uint8_t> bytes, int baud, int64_t nowMs) override
    {
        auto out = inner_.receive(bytes, baud, nowMs);
        if (!bytes.empty() && bytes[0] == static_cast<uint8_t>(lead_))
            for (auto& e : out)
                mangle_(e.bytes);
        std::erase_if(out, [](const platform::Emission& e) { return e.bytes.empty(); });  // mangled away
        return out;
    }

private:
    platform::LineFarEnd& inner_;
    char lead_;
    std::function<void(std::vector<uint8_t>&)> mangle_;
};

}  // namespace rxq::iotest
