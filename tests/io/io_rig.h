#pragma once
// The program on fakes with its link open and the bus searched, so an IO dialog can be run on any
// module of the scenario.
#include <memory>
#include <string>
#include <vector>

#include "mainwin/app_rig.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "modules/search.h"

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

}  // namespace rxq::iotest
