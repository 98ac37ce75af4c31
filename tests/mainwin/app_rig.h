#pragma once
// A whole program on fakes: the App over the scripted desktop, the fake serial line with a
// simulated bus behind COM1, in-memory TCP and UDP networks, and a start directory of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/scenario.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "support/sim_far_end.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq::testrig {

inline constexpr const char* kCom1Path = "/fake/com1";

// A directory of its own under the system's temporary directory, removed afterwards.
struct TempDir {
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("rxq_mw_") + (info ? info->test_suite_name() : "x") + "_" + (info ? info->name() : "y");
        for (char& c : name)
            if (c == '/')
                c = '_';
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

inline std::unique_ptr<support::SimulatedBus> inlineBus(const std::string& json)
{
    return std::make_unique<support::SimulatedBus>(sim::parseScenario(json, "inline"));
}

struct AppRig {
    explicit AppRig(std::unique_ptr<support::SimulatedBus> bus = support::simulatedBus("demo"))
        : sim(std::move(bus))
    {
        ports.add(kCom1Path, line);
    }

    std::filesystem::path settingsPath() const { return dir.path / "rxqcfg.cfg"; }

    void writeSettings(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream f(settingsPath(), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::optional<std::vector<uint8_t>> readSettings() const
    {
        std::ifstream f(settingsPath(), std::ios::binary);
        if (!f)
            return std::nullopt;
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }

    // Plays the queued script through the program; the exit code.
    int run() { return runProgram(app, desktop); }

    std::unique_ptr<support::SimulatedBus> sim;
    platform::VirtualClock clock;
    platform::FakeSerialLine line{clock, &sim->farEnd, false};
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet tcp{clock};
    platform::FakeUdpNet udp{clock};
    ui::testing::ScriptedDesktop desktop{clock};
    TempDir dir;
    App app{desktop, AppPlatform{clock, ports, tcp, udp,
                                 [](std::string_view name) -> std::optional<std::string> {
                                     if (name == "RXQ5300_COM1")
                                         return std::string(kCom1Path);
                                     return std::nullopt;
                                 },
                                 dir.path.string()}};
};

}  // namespace rxq::testrig
