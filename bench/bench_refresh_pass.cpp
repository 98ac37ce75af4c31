// One refresh pass of the data display (the #AAn read, decode and list update of a 64-sensor
// channel) over a pty against rxqsim, timed on the wall clock against the time the exchange
// prescribes; and the decode and list update alone. Prints; never passes or fails.
//
//   bench_refresh_pass [path/to/rxqsim]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "link/serial_port.h"
#include "link/wait_formulas.h"
#include "platform/posix_serial.h"
#include "sensordata/id_listings.h"
#include "sensordata/reply_units.h"
#include "sensordata/value_readers.h"
#include "support/sim_process.h"

namespace {

using namespace rxq;
namespace fs = std::filesystem;

std::string fullChannelScenario()
{
    std::string units;
    for (int i = 0; i < 64; ++i)
        units += std::string(i ? "," : "") + "{\"family\": \"0x28\", \"temperature\": {\"sine\": {\"mean\": 24, \"amplitude\": 4, \"period\": " +
                 std::to_string(30 + i) + "}}}";
    return "{\"baud\": 38400, \"modules\": [{\"address\": \"0x01\", \"model\": 5586, \"type\": \"0x80\", \"baud\": 38400, "
           "\"channels\": [{\"units\": [" + units + "]}]}]}";
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [program, unused] = benchPaths(argc, argv);
    (void)unused;
    const fs::path dir = fs::temp_directory_path() / ("rxq-bench-refresh-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path scenario = dir / "full_channel.json";
    std::ofstream(scenario) << fullChannelScenario();
    const fs::path pty = dir / "com1";

    support::SimProcess simulator({.args = {"-s", scenario, "--pty", pty}, .program = program});
    if (!simulator.ready()) {
        std::fprintf(stderr, "rxqsim did not start (%s): %s\n", program.c_str(), simulator.error().c_str());
        fs::remove_all(dir);
        return 0;
    }
    platform::RealClock clock;
    platform::PosixSerialPorts ports{clock};
    LinkSettings settings;
    settings.baudIndex = 4;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    link.env = [&pty](std::string_view var) -> std::optional<std::string> {
        return var == "RXQ5300_COM1" ? std::optional<std::string>(pty.string()) : std::nullopt;
    };
    if (openSerialLink(link) != 1) {
        std::fprintf(stderr, "%s\n", state.lastOpenError.c_str());
        fs::remove_all(dir);
        return 0;
    }
    auto table = std::make_unique<ModuleTable>();
    ModuleRecord& m = table->slots[0];
    m.address = 0x01;
    m.typeCode = 0x80;
    m.modelCode = 5586;
    m.channelSensorCount[0] = 64;
    m.sensorTotal = 64;
    table->moduleCount = 1;
    auto units = std::make_unique<SensorTables>();
    SensorDataContext cx{link, *table, *units, nullptr};

    // The lists of a refresh: 64 lines replaced in place on every pass.
    std::vector<std::string> idLines, valueLines;
    ListSinks lists;
    lists.ids.add = [&](std::string_view s) { idLines.emplace_back(s); };
    lists.values.clear = [&] { valueLines.clear(); };
    lists.values.add = [&](std::string_view s) { valueLines.emplace_back(s); };
    lists.values.replace = [&](int i, std::string_view s) {
        if (static_cast<size_t>(i) < valueLines.size())
            valueLines[static_cast<size_t>(i)] = s;
        else
            valueLines.emplace_back(s);
    };
    if (listChannelIds(cx, 0, &lists) != 0 || readSensorValues(cx, 0, &lists) != 0)
        std::fprintf(stderr, "the module did not list or read its sensors\n");
    RefreshHooks refresh;
    refresh.running = true;

    constexpr int kPasses = 20;
    const int r = state.replyOffset + kValueRecordSize * 64 + kReplyHeader + 1;
    // The pause, the reply wait, the wait before the read, and the read's total timeout: the exchange
    // asks one byte more than a module sends, so the read always runs to its limit of 3 ms a byte + 10.
    const int prescribed = kValueReadPauseMs + replyWaitMs(settings.baudIndex, settings.converterKind, 5, r, false) +
                           postReplyWaitMs(settings.baudIndex, settings.converterKind, 5, r + 1) + 3 * (r + 1) + 10;
    double total = 0;
    int failures = 0;
    for (int i = 0; i < kPasses; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (readSensorValues(cx, 0, &lists, &refresh) != 0)
            ++failures;
        total += msSince(start);
    }
    const double pass = total / kPasses;
    std::printf("refresh pass, 64 sensors at 38400 baud: mean %.1f ms  prescribed %d ms  ratio %.3f%s\n", pass, prescribed,
                pass / prescribed, failures ? "  (some passes failed)" : "");

    // The decode and list update alone, on the last reply.
    const std::vector<uint8_t> reply(state.rxBuffer.begin() + state.replyOffset,
                                     state.rxBuffer.begin() + state.replyOffset + r - 1);
    constexpr int kDecodes = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDecodes; ++i) {
        const ValueListing l = decodeValueReply(ValueReader::Sensor, m, 0, state.replyOffset, reply, *units);
        for (size_t k = 0; k < l.units.size(); ++k)
            lists.values.replace(static_cast<int>(k), l.units[k].text());
    }
    const double decode = msSince(start) / kDecodes;
    std::printf("decode and list update of one pass:    mean %.4f ms  (%.3f%% of the pass)\n", decode, 100.0 * decode / pass);
    std::printf("last line: %s\n", valueLines.empty() ? "" : valueLines.back().c_str());
    closeSerialLink(link);
    simulator.terminate();
    fs::remove_all(dir);
    return 0;
}
