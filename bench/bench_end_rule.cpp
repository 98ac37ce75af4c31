// What the end rule buys against the prescribed waits, on the wall clock against rxqsim over a pty:
// a channel read (&AAn then #AAn) at 9600 and 38400 baud against its wire time (goal 1.2 times or
// less), and one `rxqctl watch` pass over the demo bus and over a generated bus of 64 modules
// against the pass's wire time (goal 1.3 times or less), with the end rule and with
// --prescribed-timing. Wire time is every byte sent and received at ten bits a byte. Prints;
// never fails.
//
//   bench_end_rule [path/to/rxqsim [path/to/demo.json]]
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_links.h"
#include "bench_paths.h"
#include "bench_process.h"
#include "bench_scenarios.h"
#include "link/commands.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using namespace rxq;

fs::path scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("rxq-bench-end-rule-" + std::to_string(::getpid()) + "-" + name);
}

// The demo scenario at another rate, or a generated bus of 64 modules with two channels of four
// sensors each.
fs::path writeScenario(const std::string& demo, int baud, bool sixtyFour)
{
    return writeBenchScenario(demo, baud, sixtyFour ? 2 : 0,
                              scratch(std::to_string(baud) + (sixtyFour ? "-64" : "") + ".json"));
}

double wireMs(int bytes, int baud) { return bytes * 10000.0 / baud; }

// One channel read, many times over: the mean time and the mean wire time, in milliseconds.
void channelRead(const std::string& pty, int baud, bool endRule)
{
    struct Result {
        double ms = 0, wire = 0;
    };
    const bench::SearchOn<Result> run = [&](LinkContext& link) {
        Result r;
        // The port opened at the default rate: again at the bus's.
        closeSerialLink(link);
        link.settings.baudIndex = static_cast<int>(std::find(kBaudRates.begin(), kBaudRates.end(), baud) - kBaudRates.begin());
        if (openSerialLink(link) != 1)
            return r;
        echoTest(link);
        link.state.replyEndRule = endRule;
        constexpr int kRuns = 20;
        constexpr int kSensors = 4;  // channel 0 of module 01
        double wire = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i) {
            for (const Command c : {Command::Ids, Command::Values}) {
                const CommandInfo& info = commandInfo(c);
                const CommandFrame frame = channelFrame(info.frame[0], 0x01, 0);
                resetReceive(link);
                const int got = exchangeCommand(link, frame.length, frame.data(), info.reply.of(link.state.replyOffset, kSensors));
                // The module's reply is exactly r bytes; the prescribed read's extra byte never comes.
                wire += wireMs(frame.length + std::max(got, 0), baud);
            }
        }
        r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRuns;
        r.wire = wire / kRuns;
        return r;
    };
    const Result r = bench::realSerial(pty, run);
    std::printf("channel read &010 + #010 at %5d baud, %-10s %7.1f ms, wire %5.1f ms: %5.2f times\n", baud,
                endRule ? "end rule:" : "prescribed:", r.ms, r.wire, r.wire > 0 ? r.ms / r.wire : 0.0);
}

// The last pass of a watch in its traffic log: from the first frame after the longest pause to the
// end, its length and its bytes.
void lastPass(const fs::path& log, double& ms, int& bytes)
{
    std::vector<std::pair<double, int>> frames;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream s(line);
        for (std::string f; std::getline(s, f, '\t');)
            fields.push_back(f);
        if (fields.size() < 6)
            continue;
        frames.push_back({timeOf(line), static_cast<int>((fields[5].size() + 1) / 3)});
    }
    size_t from = 0;
    double gap = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].first - frames[i - 1].first > gap) {
            gap = frames[i].first - frames[i - 1].first;
            from = i;
        }
    ms = frames.empty() ? 0 : frames.back().first - frames[from].first;
    bytes = 0;
    for (size_t i = from; i < frames.size(); ++i)
        bytes += frames[i].second;
}

void watchPass(const std::string& rxqctl, const std::string& pty, const std::string& addresses, const char* bus,
               bool endRule)
{
    const fs::path log = scratch("watch.log");
    fs::remove(log);
    std::vector<std::string> args{rxqctl, "watch", "--device", pty, "--address", addresses, "--channel", "all",
                                  "--count", "2", "--period", endRule ? "10" : "30", "--traffic-log", log.string()};
    if (!endRule)
        args.push_back("--prescribed-timing");
    const int status = runProgram(args);
    double ms = 0;
    int bytes = 0;
    lastPass(log, ms, bytes);
    const double wire = wireMs(bytes, 9600);
    std::printf("watch pass over %-18s %-11s %8.0f ms, wire %6.0f ms: %5.2f times (exit %d)\n", bus,
                endRule ? "end rule:" : "prescribed:", ms, wire, wire > 0 ? ms / wire : 0.0, status);
    fs::remove(log);
}

}  // namespace

int main(int argc, char** argv)
{
    const auto [program, demo] = benchPaths(argc, argv);
    const std::string rxqctl = (fs::path(program).parent_path().parent_path().parent_path() / "src" / "ctl" / "rxqctl").string();
    for (const int baud : {9600, 38400}) {
        const fs::path scenario = writeScenario(demo, baud, false);
        const fs::path pty = scratch("pty");
        support::SimProcess sim({.args = {"-s", scenario.string(), "--pty", pty.string()}, .program = program});
        if (!sim.ready()) {
            std::fprintf(stderr, "rxqsim did not start (%s): %s\n", program.c_str(), sim.error().c_str());
            return 0;
        }
        channelRead(pty.string(), baud, true);
        channelRead(pty.string(), baud, false);
        fs::remove(scenario);
    }
    const struct {
        const char* name;
        bool sixtyFour;
        std::string addresses;
    } buses[] = {
        {"the demo bus", false, "01,12,23,34,45,56,67,78,89,9A,F0"},
        {"64 modules", true, [] {
             std::string list;
             for (int a = 1; a <= 64; ++a) {
                 char text[4];
                 std::snprintf(text, sizeof text, "%02X", a);
                 list += (list.empty() ? "" : ",") + std::string(text);
             }
             return list;
         }()},
    };
    for (const auto& bus : buses) {
        const fs::path scenario = writeScenario(demo, 9600, bus.sixtyFour);
        const fs::path pty = scratch("pty");
        support::SimProcess sim({.args = {"-s", scenario.string(), "--pty", pty.string()}, .program = program});
        if (!sim.ready())
            return 0;
        watchPass(rxqctl, pty.string(), bus.addresses, bus.name, true);
        watchPass(rxqctl, pty.string(), bus.addresses, bus.name, false);
        fs::remove(scenario);
    }
    return 0;
}
