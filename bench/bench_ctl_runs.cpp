// rxqctl as whole processes against rxqsim over a pty, on the wall clock: `values` and `ids` of the
// demo bus's module 01 (every channel), and one `watch` pass over the demo bus and over 64 modules,
// at 9600 and 38400 baud, with the modules reacting in 0 ms and in 3 ms and, at 3 ms, behind a
// 16 ms USB latency timer (the 64 modules at 38400 only: their parameter reads alone take half a
// minute at 9600). Each against its wire time (every byte sent and received, ten bits a
// byte) and against wire + reaction (per exchange the modules' reaction and the converter's 1 ms).
// Goals: reads 1.05 times wire + reaction or less; the 64-module pass at 38400 and reaction 0 in
// 0.55 s or less; the first module frame within 80 ms of the start. Three runs each: the median and
// the spread (one run of the 64-module watch); for values and ids also the whole process, from its
// start to its exit. Prints; never fails.
//
//   bench_ctl_runs [path/to/rxqsim [path/to/demo.json]]
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "bench_process.h"
#include "bench_scenarios.h"
#include "support/sim_process.h"


namespace {

namespace fs = std::filesystem;

constexpr int kConverterMs = 1;  // rxqsim's RS-232 converter, per reply
constexpr int kRuns = 3;

fs::path scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("rxq-bench-ctl-" + std::to_string(::getpid()) + "-" + name);
}

fs::path writeScenario(const std::string& demo, int baud, bool sixtyFour)
{
    return writeBenchScenario(demo, baud, sixtyFour ? 1 : 0,
                              scratch(std::to_string(baud) + (sixtyFour ? "-64" : "") + ".json"));
}

// Milliseconds since local midnight, of a clock reading and of a traffic log line's time.
double localMs(std::chrono::system_clock::time_point when)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 + static_cast<double>(ms % 1000);
}

struct Line {
    double at = 0;
    bool sent = false;
    int bytes = 0;
    bool echoProbe = false;
};

std::vector<Line> readLog(const fs::path& log)
{
    std::vector<Line> lines;
    std::ifstream in(log);
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> fields;
        std::stringstream s(text);
        for (std::string f; std::getline(s, f, '\t');)
            fields.push_back(f);
        if (fields.size() < 6 || (fields[1] != "tx" && fields[1] != "rx"))
            continue;
        const int bytes = static_cast<int>((fields[5].size() + 1) / 3);
        lines.push_back({timeOf(text), fields[1] == "tx", bytes, fields[1] == "tx" && fields[5] == "41 42 43"});
    }
    return lines;
}

// A span of the log: its length, the ideal (wire + reaction) and the wire alone, in ms.
struct Span {
    double ms = 0, wire = 0, ideal = 0;
};

Span spanOf(const std::vector<Line>& lines, size_t from, int baud, int reactionMs)
{
    Span s;
    if (from >= lines.size())
        return s;
    int bytes = 0, exchanges = 0;
    for (size_t i = from; i < lines.size(); ++i) {
        bytes += lines[i].bytes;
        exchanges += lines[i].sent ? 1 : 0;
    }
    s.ms = lines.back().at - lines[from].at;
    s.wire = bytes * 10000.0 / baud;
    s.ideal = s.wire + exchanges * (reactionMs + kConverterMs);
    return s;
}

struct Figures {
    std::vector<double> ratio, wireRatio, ms, firstFrame, wholeMs;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double spread(const std::vector<double>& v)
{
    if (v.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return (*hi - *lo) / 2;
}

void print(const char* what, const Figures& f)
{
    std::printf("  %-28s %8.0f ms  %5.2f × wire + reaction (±%.2f)  %5.2f × wire", what, median(f.ms), median(f.ratio),
                spread(f.ratio), median(f.wireRatio));
    if (!f.firstFrame.empty())
        std::printf("  first module frame %3.0f ms", median(f.firstFrame));
    if (!f.wholeMs.empty())
        std::printf("  whole process %4.0f ms", median(f.wholeMs));
    std::printf("\n");
}

// `values` or `ids` of module 01, every channel: the reads from the first module frame on.
Figures readRuns(const std::string& rxqctl, const std::string& pty, const char* command, int baud, int reactionMs)
{
    Figures f;
    for (int run = 0; run < kRuns; ++run) {
        const fs::path log = scratch("read.log");
        fs::remove(log);
        const double start = localMs(std::chrono::system_clock::now());
        runProgram({rxqctl, command, "01", "--channel", "all", "--device", pty, "--baud", std::to_string(baud),
                    "--traffic-log", log.string()});
        const double end = localMs(std::chrono::system_clock::now());
        const auto lines = readLog(log);
        size_t first = 0;
        while (first < lines.size() && (!lines[first].sent || lines[first].echoProbe))
            ++first;
        const Span s = spanOf(lines, first, baud, reactionMs);
        if (s.ideal > 0) {
            f.ms.push_back(s.ms);
            f.ratio.push_back(s.ms / s.ideal);
            f.wireRatio.push_back(s.ms / s.wire);
            f.firstFrame.push_back(lines[first].at - start);
            f.wholeMs.push_back(end - start);
        }
        fs::remove(log);
    }
    return f;
}

// One watch pass: the last of two, from the first frame after the longest pause.
Figures watchRuns(const std::string& rxqctl, const std::string& pty, const std::string& addresses, int baud,
                  int reactionMs, double periodSeconds, int runs)
{
    Figures f;
    for (int run = 0; run < runs; ++run) {
        const fs::path log = scratch("watch.log");
        fs::remove(log);
        char period[16];
        std::snprintf(period, sizeof period, "%.1f", periodSeconds);
        runProgram({rxqctl, "watch", "--device", pty, "--baud", std::to_string(baud), "--address", addresses,
                    "--channel", "all", "--count", "2", "--period", period, "--traffic-log", log.string()});
        const auto lines = readLog(log);
        size_t from = 0;
        double gap = 0;
        for (size_t i = 1; i < lines.size(); ++i)
            if (lines[i].at - lines[i - 1].at > gap) {
                gap = lines[i].at - lines[i - 1].at;
                from = i;
            }
        const Span s = spanOf(lines, from, baud, reactionMs);
        if (s.ideal > 0) {
            f.ms.push_back(s.ms);
            f.ratio.push_back(s.ms / s.ideal);
            f.wireRatio.push_back(s.ms / s.wire);
        }
        fs::remove(log);
    }
    return f;
}

std::string addressList(bool sixtyFour)
{
    if (!sixtyFour)
        return "01,12,23,34,45,56,67,78,89,9A,F0";
    std::string list;
    for (int a = 1; a <= 64; ++a) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", a);
        list += (list.empty() ? "" : ",") + std::string(text);
    }
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto [program, demo] = benchPaths(argc, argv);
    const std::string rxqctl = (fs::path(program).parent_path().parent_path().parent_path() / "src" / "ctl" / "rxqctl").string();
    const struct {
        int reactionMs;
        int usbLatencyMs;
    } peers[] = {{0, 0}, {3, 0}, {3, 16}};
    for (const auto& peer : peers) {
        for (const int baud : {9600, 38400}) {
            std::printf("reaction %d ms%s, %d baud\n", peer.reactionMs, peer.usbLatencyMs ? ", USB latency 16 ms" : "", baud);
            for (const bool sixtyFour : {false, true}) {
                if (sixtyFour && baud != 38400)
                    continue;
                const fs::path scenario = writeScenario(demo, baud, sixtyFour);
                const fs::path pty = scratch("pty");
                support::SimProcess sim({.args = {"-s", scenario.string(), "--pty", pty.string(), "--reaction",
                                                  std::to_string(peer.reactionMs), "--usb-latency",
                                                  std::to_string(peer.usbLatencyMs)},
                                         .program = program});
                if (!sim.ready()) {
                    std::fprintf(stderr, "rxqsim did not start (%s): %s\n", program.c_str(), sim.error().c_str());
                    return 0;
                }
                if (!sixtyFour) {
                    print("rxqctl values 01 (all)", readRuns(rxqctl, pty.string(), "values", baud, peer.reactionMs));
                    print("rxqctl ids 01 (all)", readRuns(rxqctl, pty.string(), "ids", baud, peer.reactionMs));
                }
                print(sixtyFour ? "watch pass, 64 modules" : "watch pass, demo bus",
                      watchRuns(rxqctl, pty.string(), addressList(sixtyFour), baud, peer.reactionMs, 2.0,
                                sixtyFour ? 1 : kRuns));
                fs::remove(scenario);
            }
        }
    }
    return 0;
}
