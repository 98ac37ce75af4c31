// The watch loop: the modules read one after the other each period, every pass handed to the sinks.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ctl/bus_link.h"
#include "ctl/exit_codes.h"
#include "ctl/unit_readout.h"
#include "ctl/watch_command.h"
#include "ctl/watch_io.h"
#include "modules/quick_search.h"
#include "watch/csv_sink.h"
#include "watch/db_sink.h"
#include "watch/mqtt_sink.h"

namespace rxq::ctl {
namespace {

// Raised by the signal handler and polled by the wait, by readPass between modules and by
// watchLoop; it sits at file scope because a handler is given no context.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted = true; }

// Wall time stamps the readings; the schedule of the passes uses steady_clock instead, so setting
// the system clock does not shift the period.
int64_t wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Watched {
    std::unique_ptr<UnitReadout> readout;
    // Stays 0 until the module's first good pass in the loop.
    size_t unitCount = 0;  // of the last pass that answered, for the failed readings
};

// The order of the members matters: they are destroyed in reverse, so mqtt goes before the outbox
// it was built on, and the outbox before the db whose address it was given. For the same reason
// the struct must stay where it is once openSinks has filled it.
struct Sinks {
    std::optional<watch::CsvSink> csv;
    std::optional<watch::DbSink> db;
    std::optional<watch::Outbox> outbox;
    std::optional<watch::MqttSink> mqtt;
    std::optional<watch::Discovery> discovery;
    std::string topicPrefix;
    bool saidDropping = false;
    bool print = false;
    bool json = false;
    bool dbFailing = false;

    // The hub's configs and the modules' availability go ahead of the pass's readings.
    void announce(const watch::Pass& pass)
    {
        // Discovery is set only on the path of openSinks that also creates mqtt, so mqtt needs no
        // test of its own here.
        if (discovery)
            for (const watch::RetainedMessage& m : discovery->pass(pass))
                mqtt->setRetained(m.topic, m.payload);
    }

    void write(const watch::Pass& pass)
    {
        announce(pass);
        if (csv)
            csv->write(pass);
        std::vector<std::pair<std::string, std::string>> messages;
        if (mqtt)
            for (const watch::Reading& r : pass)
                messages.emplace_back(watch::readingTopic(topicPrefix, r), watch::readingPayload(r));
        // With a database the messages go into the same write as the readings, and nothing is
        // added to the outbox here; a null pointer tells the database that no broker is
        // configured. Without one they go straight to the outbox in memory.
        if (db) {
            // A full disk is said once, and again once it is gone; the watch goes on.
            std::string error;
            const bool ok = db->write(pass, mqtt ? &messages : nullptr, error);
            if (!ok && !dbFailing)
                std::fprintf(stderr, "rxqctl: cannot write the database: %s\n", error.c_str());
            else if (ok && dbFailing)
                std::fprintf(stderr, "rxqctl: the database is written again\n");
            // Remembering the last outcome makes both messages appear on a change only: three
            // failed passes and a good one print one line of each.
            dbFailing = !ok;
        } else if (mqtt) {
            for (auto& [topic, payload] : messages)
                outbox->add(std::move(topic), std::move(payload));
            if (outbox->dropped() > 0 && !saidDropping) {
                std::fprintf(stderr, "rxqctl: the queue for the broker is full; the oldest readings are dropped\n");
                saidDropping = true;
            }
        }
        pump();
    }

    void pump()
    {
        if (mqtt)
            mqtt->pump();
    }

    // 0 when there is no broker, as the outbox exists only beside mqtt.
    size_t queued() const { return outbox ? outbox->size() : 0; }

    // What could not reach the broker is said, so nobody takes the log for complete.
    void finish()
    {
        if (!mqtt)
            return;
        mqtt->finish(std::chrono::seconds(3));
        if (outbox->dropped() > 0)
            std::fprintf(stderr, "rxqctl: %llu readings for the broker were dropped at the queue's bound\n",
                         static_cast<unsigned long long>(outbox->dropped()));
        // Whatever is still queued after the last attempt is lost with the process unless a
        // database holds it, hence the two wordings.
        if (outbox->size() > 0 && db)
            std::fprintf(stderr, "rxqctl: %zu readings for the broker wait in the database for the next watch\n",
                         outbox->size());
        else if (outbox->size() > 0)
            std::fprintf(stderr, "rxqctl: %zu readings did not reach the broker\n", outbox->size());
    }
};

// Stops at the first sink that cannot be set up and returns the usage code. The database is opened
// before the broker part because the outbox is handed its address there.
int openSinks(const WatchArgs& args, Sinks& sinks)
{
    std::string error;
    if (!args.csv.empty()) {
        sinks.csv.emplace();
        if (!sinks.csv->open(args.csv, args.csvAppend, error)) {
            std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    if (!args.db.empty()) {
        sinks.db.emplace();
        if (!sinks.db->open(args.db, error)) {
            std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
            return kExitUsage;
        }
    }
    if (!args.mqtt.empty()) {
        watch::MqttOptions mqtt;
        if (!watch::parseBrokerAddress(args.mqtt, mqtt.host, mqtt.port)) {
            std::fprintf(stderr, "rxqctl: --mqtt: expected HOST or HOST:PORT, not %s\n", args.mqtt.c_str());
            return kExitUsage;
        }
        if (!args.mqttAuth.empty() && !watch::readMqttAuth(args.mqttAuth, mqtt.user, mqtt.password, error)) {
            std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
            return kExitUsage;
        }
        if (!secureMqtt(args, mqtt, error)) {
            std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
            return kExitUsage;
        }
        // With topic "a" and bus name "b" this gives "a/b/status". It is filled in before
        // discoveryOptions, which receives these settings.
        mqtt.statusTopic = args.topic + "/" + args.busName + "/status";
        // The process id keeps two watches of one bus apart: an MQTT broker drops the existing
        // connection when another client comes with the same id.
        mqtt.clientId = "rxqctl-watch-" + args.busName + "-" + std::to_string(::getpid());
        if (const auto d = discoveryOptions(args, mqtt))
            sinks.discovery.emplace(*d);
        sinks.topicPrefix = args.topic;
        sinks.outbox.emplace(args.queueLimit);
        if (sinks.db)
            sinks.outbox->useDatabase(&*sinks.db);
        sinks.mqtt.emplace(*sinks.outbox);
        sinks.mqtt->start(mqtt);
    }
    // Readings go to the standard output only when no other sink was asked for.
    sinks.print = !sinks.csv && !sinks.db && !sinks.mqtt;
    sinks.json = args.json;
    return kExitOk;
}

// The modules to watch, each read once: the list given, or every module a quick search finds.
int findModules(const CtlOptions& options, const WatchArgs& args, CtlBus& bus, std::vector<Watched>& out)
{
    // The result is dereferenced untested, so args.channel must already be text that parseChannel
    // accepts.
    const int channel = *parseChannel(args.channel);
    // The pointer returned is to the readout on the heap, not to the vector's element, so it stays
    // valid when a later push_back moves the elements.
    auto add = [&](Watched w) {
        w.readout->channel = channel;
        out.push_back(std::move(w));
        return out.back().readout.get();
    };
    if (args.addresses == "all" || args.addresses == "ALL") {
        auto table = std::make_unique<ModuleTable>();
        const QuickSearchOutcome found = runQuickSearch(bus.link(), *table, {});
        if (found.end == SearchEnd::LinkLost) {
            std::fprintf(stderr, "rxqctl: %s while searching the bus\n", linkLostLine(bus).c_str());
            return kExitLinkLost;
        }
        if (table->moduleCount == 0) {
            std::fprintf(stderr, "rxqctl: no module answered on the %s\n", busTried(options, bus).c_str());
            return kExitNoAnswer;
        }
        // The search has already filled a record for each module found, so these are adopted
        // instead of being read again as the listed addresses are.
        for (int i = 0; i < table->moduleCount; ++i)
            adoptModule(*add({std::make_unique<UnitReadout>(bus)}), table->slots[static_cast<size_t>(i)]);
    } else {
        for (int address : parseAddressList(args.addresses)) {
            UnitReadout* r = add({std::make_unique<UnitReadout>(bus)});
            // Stricter than the loop: a listed module that cannot be read here ends the watch
            // before its first pass, whereas later it only yields failed readings.
            if (const int code = readModule(options, address, *r); code != kExitOk)
                return code;
        }
    }
    for (Watched& w : out)
        if (const int code = listUnits(*w.readout); code != kExitOk)
            return code;
    return kExitOk;
}

// The hub's devices are named after the modules as they introduce themselves.
void describeModules(const std::vector<Watched>& modules, Sinks& sinks)
{
    if (sinks.discovery)
        for (const Watched& w : modules)
            sinks.discovery->addModule(discoveryModule(w.readout->table->slots[0]));
}

// Sleeps until `until` in short steps, so that a signal ends the wait at once.
void sleepUntil(std::chrono::steady_clock::time_point until, Sinks& sinks)
{
    // Pumping at each step keeps the broker's traffic moving during a long period. A time already
    // past returns without any step.
    while (!interrupted && std::chrono::steady_clock::now() < until) {
        sinks.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct Progress {
    // The line is rewritten in place with a carriage return, which suits a terminal only; with
    // stderr redirected nothing is shown. The spaces at its end cover the remains of a longer
    // line.
    bool shown = ::isatty(STDERR_FILENO) == 1;
    long passes = 0;
    long readings = 0;
    double lastPassSeconds = 0;

    void show(size_t queued) const
    {
        if (shown)
            std::fprintf(stderr, "\rpasses %ld, readings %ld, last pass %.2f s, queue %zu   ", passes, readings,
                         lastPassSeconds, queued);
    }
    void end() const
    {
        if (shown && passes > 0)
            std::fprintf(stderr, "\n");
    }
};

// One pass over the modules; kExitLinkLost ends the watch, a module that does not answer only
// fails its readings.
int readPass(std::vector<Watched>& modules, const WatchArgs& args, Sinks& sinks, watch::Pass& pass, bool& anyFailed)
{
    for (Watched& w : modules) {
        // A signal leaves the modules not yet read out of the pass, and the result is still
        // kExitOk.
        if (interrupted)
            break;
        ValueListing values;
        const int result = readUnits(*w.readout, values);
        // Taken once the values are in, and shared by the values and the digital states of this
        // module; each module of a pass has its own time.
        const int64_t now = wallMs();
        // Returns before anything of this module is added, so the pass holds just the modules read
        // ahead of it.
        if (result == kExitLinkLost)
            return result;
        watch::Pass part;
        if (result == kExitOk) {
            part = readingsOf(*w.readout, values, now, args.busName);
            addDigitalStates(*w.readout, part, now, args.busName);
            w.unitCount = values.units.size();
            if (sinks.print)
                printValues(*w.readout, values, sinks.json);
        } else {
            // A module that gave 4 units on its last good pass is passed on with 4 here, so its
            // units can be reported as failed.
            part = failedReadings(*w.readout, w.unitCount, now, args.busName);
            anyFailed = true;
        }
        pass.insert(pass.end(), part.begin(), part.end());
        sinks.pump();
    }
    return kExitOk;
}

int watchLoop(std::vector<Watched>& modules, const WatchArgs& args, Sinks& sinks)
{
    // Whole milliseconds, the rest cut off: 2.5 s becomes 2500.
    const auto period = std::chrono::milliseconds(static_cast<int64_t>(args.periodSeconds * 1000));
    Progress progress;
    auto next = std::chrono::steady_clock::now();
    bool anyFailed = false;
    int code = kExitOk;
    // A count of 0 runs until a signal or a lost link.
    for (int n = 0; !interrupted && (args.count == 0 || n < args.count); ++n) {
        if (n > 0) {
            // Counted from the planned time, not from the end of the pass, so the duration of a
            // pass adds no drift: with 10 s and passes of 3 s they start at 0, 10 and 20. A pass
            // of 12 s makes the next one start at once, at 12, and the one after is still planned
            // for 20.
            next += period;
            sleepUntil(next, sinks);
            if (interrupted)
                break;
        }
        const auto started = std::chrono::steady_clock::now();
        watch::Pass pass;
        code = readPass(modules, args, sinks, pass, anyFailed);
        sinks.write(pass);  // what was read before a lost link or a signal is kept
        if (code != kExitOk)
            break;
        ++progress.passes;
        progress.readings += static_cast<long>(pass.size());
        progress.lastPassSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        progress.show(sinks.queued());
    }
    progress.end();
    // A signal is a regular end, so readings that failed earlier do not change the exit code then.
    if (code != kExitOk || interrupted)
        return code;
    return anyFailed ? kExitNoAnswer : kExitOk;
}

}  // namespace

int runWatch(const CtlOptions& options, const WatchArgs& args)
{
    // Cleared before the handlers are installed, so a flag left by an earlier run in the same
    // process does not end this one. A signal during the search is kept, and watchLoop then makes
    // no pass.
    interrupted = false;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    Sinks sinks;
    // The sinks come before the bus, so a wrong option returns while there is nothing to close.
    if (const int code = openSinks(args, sinks); code != kExitOk)
        return code;
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    std::vector<Watched> modules;
    int code = findModules(options, args, bus, modules);
    describeModules(modules, sinks);
    if (code == kExitOk)
        code = watchLoop(modules, args, sinks);
    // Runs after a failed search or a lost link too, so queued readings still get their chance.
    sinks.finish();
    // The readouts were built on the bus, so they go before it is closed.
    modules.clear();
    closeCtlBus(bus);
    return code;
}

}  // namespace rxq::ctl
