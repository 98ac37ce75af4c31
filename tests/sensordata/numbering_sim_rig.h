#pragma once
// A serial link to a simulated bus on the virtual clock, with the module at one address read as a
// search would read it: what the numbering and export tests run against.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/scenario.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "sensordata/sensor_tables.h"
#include "support/sim_far_end.h"
#include "support/sim_serial_link.h"

namespace rxq::numbering_test {

struct SimRig : support::SimSerialLink {
    explicit SimRig(const std::string& scenario, uint8_t address = 0x01) : SimSerialLink(support::simulatedBus(scenario))
    {
        opened = opened && echoTest(link) == 0;
        table->slots[0].address = address;
        table->moduleCount = 1;
        read = readModuleParams(link, *table, 0) == 0;
    }
    ModuleRecord& module() { return table->slots[0]; }
    sim::Module& simModule() { return *sim->bus().module(module().address); }
    // Resets the module and waits its restart pause out, then reads it again.
    bool resetAndReread()
    {
        const CommandFrame frame = shortFrame('&', module().address, '9');
        resetReceive(link);
        if (exchangeCommand(link, frame.length, frame.data(), commandInfo(Command::Reset).reply.of(0)) < 0)
            return false;
        clock.sleepMs(sim::resetPauseMs(simModule()) + 100);
        return readModuleParams(link, *table, 0) == 0;
    }

    std::unique_ptr<ModuleTable> table = std::make_unique<ModuleTable>();
    std::unique_ptr<SensorTables> units = std::make_unique<SensorTables>();
    bool read = false;
};

// A directory of its own under the system's temporary directory, removed afterwards.
struct ScratchDir {
    ScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               (std::string("rxq_numbering_") + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

}  // namespace rxq::numbering_test
