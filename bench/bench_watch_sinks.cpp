// The watch's sinks against the bus: for the demo bus over a pty, the share of a pass spent
// outside the bus exchanges with CSV, SQLite and MQTT on; then, with the bus taken out (the
// pass's stored readings replayed), readings per second into SQLite and into MQTT. The broker is
// a mosquitto started here when it is installed. Prints; never passes or fails.
//
//   bench_watch_sinks [path/to/rxqsim]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_paths.h"
#include "ctl/bus_link.h"
#include "readout/unit_readout.h"
#include "support/mqtt_broker.h"
#include "support/sim_process.h"
#include "watch/csv_sink.h"
#include "watch/db_sink.h"
#include "watch/module_readings.h"
#include "watch/mqtt_sink.h"

namespace {

using namespace rxq;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The sinks a pass is written to, mqtt being null when there is no broker. Members are destroyed
// in reverse order, so mqtt goes before the outbox it is built over, and the outbox before the db
// it is pointed at.
struct SinkSet {
    watch::CsvSink csv;
    watch::DbSink db;
    watch::Outbox outbox{100000};
    std::unique_ptr<watch::MqttSink> mqtt;

    // Topic and payload texts are built even when mqtt is null, so their cost is in the sink time
    // with or without a broker. pump is called just once, so a pass does not loop until the outbox
    // is empty.
    void write(const watch::Pass& pass)
    {
        std::vector<watch::OutMessage> messages;
        for (const watch::Reading& r : pass)
            messages.push_back({0, watch::readingTopic("rxq5300", r), watch::readingPayload(r)});
        std::string error;
        csv.write(pass, error);
        db.write(pass, mqtt ? &messages : nullptr, error);
        if (mqtt)
            mqtt->pump();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const auto [program, scenario] = benchPaths(argc, argv);
    const fs::path dir = fs::temp_directory_path() / ("rxq-bench-watch-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    support::SimProcess simulator({.args = {"-s", scenario, "--pty", (dir / "com1").string()}, .program = program});
    if (!simulator.ready()) {
        std::fprintf(stderr, "rxqsim did not start (%s): %s\n", program.c_str(), simulator.error().c_str());
        fs::remove_all(dir);
        return 0;
    }
    // Declared before the sinks, so that it outlives the MQTT client connected to it.
    std::unique_ptr<support::Broker> broker;
    if (!support::mosquittoProgram().empty()) {
        broker = std::make_unique<support::Broker>(dir, support::freeLoopbackPort());
        if (!broker->start())
            broker.reset();
    }
    SinkSet sinks;
    std::string error;
    sinks.csv.open((dir / "watch.csv").string(), true, error);
    sinks.db.open((dir / "watch.db").string(), error);
    if (broker) {
        sinks.outbox.useDatabase(&sinks.db);
        sinks.mqtt = std::make_unique<watch::MqttSink>(sinks.outbox);
        sinks.mqtt->start({.host = "127.0.0.1", .port = broker->port(), .statusTopic = "rxq5300/bench/status",
                           .clientId = "rxq-bench", .user = {}, .password = {}, .tls = {}});
    } else {
        std::printf("mosquitto is not installed: MQTT left out\n");
    }

    ctl::CtlOptions options;
    options.device = (dir / "com1").string();
    ctl::CtlBus bus;
    if (!ctl::openCtlBus(options, "", bus, error)) {
        std::fprintf(stderr, "cannot open the pty: %s\n", error.c_str());
        return 0;
    }
    std::vector<std::unique_ptr<UnitReadout>> modules;
    for (int address : {0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9A, 0xAB, 0xBC, 0xF0}) {
        auto r = std::make_unique<UnitReadout>(bus);
        // listUnits runs only after readModule has succeeded; a module that fails either is left
        // out of the passes and of the count printed.
        if (readModule(address, *r) == 0 && listUnits(*r) == 0)
            modules.push_back(std::move(r));
    }

    constexpr int kPasses = 5;
    // Sums over all the passes, in ms: readUnits goes to busMs; building the readings, gathering
    // them and writing them go to sinkMs.
    double busMs = 0, sinkMs = 0;
    watch::Pass stored;
    for (int pass = 0; pass < kPasses; ++pass) {
        watch::Pass readings;
        for (auto& r : modules) {
            ValueListing values;
            auto t = Clock::now();
            const int result = readUnits(*r, values);
            busMs += msSince(t);
            // Restarted here, so that the time of readUnits is not counted again as sink time.
            t = Clock::now();
            // A module whose read failed still adds what failedReadings gives, and is tried again
            // on the next pass.
            const watch::Pass part = result == 0 ? watch::readingsOf(*r, values, 0, "bench") : watch::failedReadings(*r, 0, 0, "bench");
            readings.insert(readings.end(), part.begin(), part.end());
            sinkMs += msSince(t);
        }
        const auto t = Clock::now();
        sinks.write(readings);
        sinkMs += msSince(t);
        // Copied after the timer was read; the last pass is the one replayed below.
        stored = readings;
    }
    // The share is taken from the sums: 4900 ms on the bus and 100 ms outside give 100 * 100 /
    // 5000 = 2.00 %.
    std::printf("demo bus, %zu modules, %d passes: bus exchanges %.1f ms a pass, outside them %.2f ms a pass "
                "(%.2f %% of the pass; target under 2 %%)\n",
                modules.size(), kPasses, busMs / kPasses, sinkMs / kPasses, 100.0 * sinkMs / (busMs + sinkMs));

    // The bus taken out: the stored pass written again and again.
    constexpr int kReplays = 2000;
    auto t = Clock::now();
    // Null for the messages, as in a pass without a broker, so the rate is of the readings alone.
    for (int i = 0; i < kReplays; ++i)
        sinks.db.write(stored, nullptr, error);
    const double dbMs = msSince(t);
    std::printf("SQLite: %.0f readings/s (%zu a transaction)\n", kReplays * stored.size() / (dbMs / 1000.0), stored.size());
    if (sinks.mqtt) {
        // An outbox of its own, not given the database as the one in sinks is. Its size is one
        // above what is added below: 50 stored readings give 100001 for 100000 messages.
        watch::Outbox memory(kReplays * stored.size() + 1);
        watch::MqttSink mqtt(memory);
        mqtt.start({.host = "127.0.0.1", .port = broker->port(), .statusTopic = "rxq5300/bench2/status",
                    .clientId = "rxq-bench-2", .user = {}, .password = {}, .tls = {}});
        // Up to 200 rounds with a 10 ms sleep, about 2 s plus the time in pump. The clock starts
        // afterwards, so connecting is not part of the rate.
        for (int i = 0; i < 200 && !mqtt.connected(); ++i) {
            mqtt.pump();
            usleep(10000);
        }
        t = Clock::now();
        for (int i = 0; i < kReplays; ++i)
            for (const watch::Reading& r : stored)
                memory.add(watch::readingTopic("rxq5300", r), watch::readingPayload(r));
        // Gives up 60 s after the first add, even with messages left; those are taken off the
        // count: 20000 left of 100000 give 80000 / 60 = 1333 readings/s.
        while (memory.size() > 0 && msSince(t) < 60000)
            mqtt.pump();
        const double mqttMs = msSince(t);
        std::printf("MQTT: %.0f readings/s acknowledged at QoS 1 (%zu left)\n",
                    (kReplays * stored.size() - memory.size()) / (mqttMs / 1000.0), memory.size());
        mqtt.finish(std::chrono::milliseconds(500));
        sinks.mqtt->finish(std::chrono::seconds(2));
    }
    // The readouts were built on bus, so they go before it is closed.
    modules.clear();
    ctl::closeCtlBus(bus);
    fs::remove_all(dir);
    return 0;
}
