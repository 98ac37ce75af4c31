// The watch loop: the modules read one after the other each period, every pass handed to the sinks.
#include "watch/watch_run.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "modules/format_text.h"
#include "modules/quick_search.h"
#include "modules/search.h"
#include "platform/serial_port_state.h"
#include "readout/exit_code.h"
#include "readout/unit_readout.h"
#include "watch/confirmation.h"
#include "watch/csv_sink.h"
#include "watch/db_sink.h"
#include "watch/digital_states.h"
#include "watch/module_readings.h"
#include "watch/mqtt_sink.h"
#include "watch/sink_options.h"

namespace rxq::watch {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::atomic<bool> interrupted{false};
std::atomic<sem_t*> watchdogWoken{nullptr};  // the watchdog's, posted by the first signal

// The first signal asks the watch to end (within a second, see Watchdog); a second one ends it at once.
extern "C" void onInterrupt(int)
{
    if (interrupted.exchange(true)) {
        static const char line[] = "rxqctl: stopped at once; the pass being read is lost\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
        ::_exit(kExitNoAnswer);
    }
    const int saved = errno;
    if (sem_t* s = watchdogWoken.load())
        ::sem_post(s);
    errno = saved;
}

int64_t wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Watched {
    explicit Watched(ReadoutBus& bus) : readout(std::make_unique<UnitReadout>(bus)) {}
    std::unique_ptr<UnitReadout> readout;
    size_t unitCount = 0;  // of the last pass that answered, for the failed readings
    DigitalUnits digital;
    LastGood lastGood;
};

struct Sinks {
    std::optional<watch::CsvSink> csv;
    std::optional<watch::DbSink> db;
    std::optional<watch::Outbox> outbox;
    std::optional<watch::MqttSink> mqtt;
    std::optional<watch::Discovery> discovery;
    std::string topicPrefix;
    bool saidDropping = false;
    bool saidDbDropping = false;
    bool print = false;
    bool dbFailing = false;
    bool csvFailing = false;
    bool csvToStandardOutput = false;  // its failure ends the watch and is said once, as rxqctl exits

    // The hub's configs and the modules' availability go ahead of the pass's readings.
    void announce(const watch::Pass& pass)
    {
        if (discovery)
            for (const watch::RetainedMessage& m : discovery->pass(pass))
                mqtt->setRetained(m.topic, m.payload);
    }

    void write(const watch::Pass& pass, const watch::PassSummary& summary)
    {
        announce(pass);
        if (csv) {
            // A full disk is said once, and again once rows are written again; its readings are lost.
            std::string error;
            const bool ok = csv->write(pass, error);
            if (!ok && !csvFailing && !csvToStandardOutput)
                std::fprintf(stderr, "rxqctl: %s; the readings are not kept\n", error.c_str());
            else if (ok && csvFailing)
                std::fprintf(stderr, "rxqctl: the CSV log is written again\n");
            csvFailing = !ok;
        }
        std::vector<watch::OutMessage> messages;
        if (mqtt) {
            std::vector<std::pair<std::string, std::string>> texts;
            for (const watch::Reading& r : pass)
                texts.emplace_back(watch::readingTopic(topicPrefix, r), watch::readingPayload(r));
            messages = outbox->number(std::move(texts));
        }
        if (db) {
            // A full disk or a lock is said once, and again once it is gone; the pass waits in memory
            // and its messages go to the broker from there.
            std::string error;
            const bool ok = db->write(pass, mqtt ? &messages : nullptr, error, &summary);
            if (!ok && !dbFailing) {
                if (db->lastFailureLocked())
                    std::fprintf(stderr,
                                 "rxqctl: the database is locked by another program (waited %.1f s); the readings wait "
                                 "in memory\n",
                                 watch::kDbLockWaitMs / 1000.0);
                else
                    std::fprintf(stderr, "rxqctl: cannot write the database: %s; the readings wait in memory\n",
                                 error.c_str());
            } else if (ok && dbFailing) {
                std::fprintf(stderr, "rxqctl: the database is written again\n");
            }
            dbFailing = !ok;
            if (!ok && mqtt)
                outbox->keep(std::move(messages));
            if (db->droppedReadings() > 0 && !saidDbDropping) {
                std::fprintf(stderr, "rxqctl: the readings waiting for the database passed the bound of memory; "
                                     "the oldest are dropped\n");
                saidDbDropping = true;
            }
        } else if (mqtt) {
            outbox->keep(std::move(messages));
        }
        if (mqtt && outbox->dropped() > 0 && !saidDropping) {
            std::fprintf(stderr, "rxqctl: the queue for the broker is full; the oldest readings are dropped\n");
            saidDropping = true;
        }
        pump();
    }

    void pump()
    {
        if (mqtt)
            mqtt->pump();
    }

    size_t queued() const { return (outbox ? outbox->size() : 0) + (db ? db->backlogReadings() : 0); }

    // What could not reach a sink is said and counted, so nobody takes the log for complete.
    struct Lost {
        uint64_t database = 0;
        uint64_t broker = 0;
        uint64_t csv = 0;
    };
    Lost finish(std::chrono::milliseconds brokerLimit)
    {
        Lost lost;
        if (csv)
            lost.csv = csv->lostReadings();
        if (db) {
            std::string error;
            if (!db->flush(error)) {
                std::fprintf(stderr, "rxqctl: %zu readings could not be written to the database: %s\n",
                             db->backlogReadings(), error.c_str());
                lost.database += db->backlogReadings();
            }
            if (db->droppedReadings() > 0)
                std::fprintf(stderr, "rxqctl: %llu readings for the database were dropped at the bound of memory\n",
                             static_cast<unsigned long long>(db->droppedReadings()));
            lost.database += db->droppedReadings();
        }
        if (!mqtt)
            return lost;
        if (discovery)
            for (const watch::RetainedMessage& m : discovery->finish())
                mqtt->setRetained(m.topic, m.payload);
        mqtt->finish(brokerLimit);
        if (outbox->dropped() > 0)
            std::fprintf(stderr, "rxqctl: %llu readings for the broker were dropped at the queue's bound\n",
                         static_cast<unsigned long long>(outbox->dropped()));
        lost.broker += outbox->dropped();
        // What waits in memory goes to the database for the next watch, where the file takes it.
        std::vector<watch::OutMessage> left = outbox->takeMemory();
        std::string error;
        if (!left.empty() && !(db && db->storeMessages(left, error))) {
            std::fprintf(stderr, "rxqctl: %zu readings did not reach the broker\n", left.size());
            lost.broker += left.size();
            left.clear();
        }
        if (db && outbox->removalPending())
            std::fprintf(stderr,
                         "rxqctl: readings the broker has could not be removed from the database; the next watch "
                         "sends them again\n");
        if (db && outbox->size() > 0)
            std::fprintf(stderr, "rxqctl: %zu readings for the broker wait in the database for the next watch\n",
                         outbox->size());
        return lost;
    }
};

int openSinks(const WatchSettings& args, Sinks& sinks)
{
    std::string error;
    // The broker's settings are checked first, so that a watch refused for them leaves no file.
    watch::MqttOptions mqtt;
    if (!args.mqtt.empty()) {
        if (!watch::parseBrokerAddress(args.mqtt, mqtt.host, mqtt.port)) {
            std::fprintf(stderr, "rxqctl: --mqtt: expected %s, not %s\n", watch::kBrokerAddressForm, args.mqtt.c_str());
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
        std::string why;
        const watch::HostLookup found = watch::lookUpHost(mqtt.host, why);
        if (found == watch::HostLookup::Unknown) {
            std::fprintf(stderr, "rxqctl: --mqtt: the host name %s does not resolve (%s)\n", mqtt.host.c_str(), why.c_str());
            return kExitUsage;
        }
        if (found == watch::HostLookup::NotNow)
            std::fprintf(stderr, "rxqctl: --mqtt: the host name %s cannot be resolved now (%s); the watch tries again\n",
                         mqtt.host.c_str(), why.c_str());
    }
    if (!args.csv.empty()) {
        sinks.csv.emplace();
        if (!sinks.csv->open(args.csv, args.csvAppend, error)) {
            std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
            return kExitUsage;
        }
        sinks.csvToStandardOutput = args.csv == "-";
        if (sinks.csvToStandardOutput && std::ferror(stdout))
            return kExitNoAnswer;  // said as rxqctl exits
    }
    if (!args.db.empty()) {
        sinks.db.emplace(args.queueLimit);
        if (!sinks.db->open(args.db, error)) {
            // A full disk is the machine's state, not the command line's: a service tries again.
            std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
            return sinks.db->openFailedFull() ? kExitNoAnswer : kExitUsage;
        }
    }
    if (!args.mqtt.empty()) {
        if (!mqtt.user.empty() && !mqtt.tls && !watch::onLoopback(mqtt.host))
            std::fprintf(stderr,
                         "rxqctl: the password of --mqtt-auth goes to the broker %s:%d in plain text; --mqtt-tls "
                         "encrypts it\n",
                         mqtt.host.c_str(), mqtt.port);
        if (!sinks.db)
            std::fprintf(stderr,
                         "rxqctl: without --db the readings wait for the broker only in memory (at most %zu) and "
                         "nothing is kept once the watch ends\n",
                         args.queueLimit);
        mqtt.statusTopic = args.topic + "/" + args.busName + "/status";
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
    sinks.print = !sinks.csv && !sinks.db && !sinks.mqtt;
    return kExitOk;
}

// What the loop and the watchdog share, under `lock` except while the bus is being read.
struct Run {
    explicit Run(WatchLink& caller) : link(caller) {}
    WatchLink& link;
    std::timed_mutex lock;
    Sinks sinks;
    std::vector<Watched> modules;
    int64_t passNumber = 0;
    watch::Pass pass;              // the pass being read
    watch::PassSummary summary;    // and its summary
    long fullPasses = 0;
    long cutPasses = 0;
    long readings = 0;
    long failed = 0;
    long rereads = 0;       // value reads made again to confirm a value
    long unconfirmed = 0;   // values a second read did not confirm, stored as failed
    int passUnconfirmed = 0;
    std::vector<std::pair<int, long>> malformed;  // per module address, over the run
    std::atomic<bool> ended{false};
};

// Holds the run's lock except around a stretch on the bus, where the watchdog may take it.
class OnTheBus {
public:
    explicit OnTheBus(std::unique_lock<std::timed_mutex>& held) : held_(held) { held_.unlock(); }
    ~OnTheBus() { held_.lock(); }
    OnTheBus(const OnTheBus&) = delete;
    OnTheBus& operator=(const OnTheBus&) = delete;

private:
    std::unique_lock<std::timed_mutex>& held_;
};

// The modules to watch, each read once: the list given, or every module a quick search finds.
int findModules(const WatchSettings& args, ReadoutBus& bus, Run& run, std::unique_lock<std::timed_mutex>& held)
{
    std::vector<Watched>& out = run.modules;
    const int channel = args.readChannel;
    auto add = [&](Watched w) {
        w.readout->channel = channel;
        out.push_back(std::move(w));
        return out.back().readout.get();
    };
    OnTheBus onBus(held);
    if (args.searchAll) {
        auto table = std::make_unique<ModuleTable>();
        const QuickSearchOutcome found = runQuickSearch(bus.link(), *table, {});
        if (found.end == SearchEnd::LinkLost) {
            std::fprintf(stderr, "rxqctl: %s while searching the bus\n", bus.lostLine().c_str());
            return kExitLinkLost;
        }
        if (table->moduleCount == 0) {
            std::fprintf(stderr, "rxqctl: no module answered on the %s\n", bus.tried().c_str());
            return kExitNoAnswer;
        }
        // The search takes its replies unchecked: each module found is read again, as a listed one.
        for (int i = 0; i < table->moduleCount; ++i)
            if (const int code = readModuleRetrying(table->slots[static_cast<size_t>(i)].address,
                                                    *add(Watched(bus)), interrupted);
                code != kExitOk)
                return code;
    } else {
        for (int address : args.modules) {
            UnitReadout* r = add(Watched(bus));
            if (const int code = readModuleRetrying(address, *r, interrupted); code != kExitOk)
                return code;
        }
    }
    for (Watched& w : out) {
        // An ID failing its CRC has been said; its unit's readings are stored as failed, without it.
        if (const int code = listUnits(*w.readout); code != kExitOk && !onlyIdsFailed(*w.readout))
            return code;
        // A 6183's two fixed sensors are listed by no reply.
        w.unitCount = hasSensorChannels(*w.readout) ? w.readout->ids.records.size() : 2;
    }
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
void sleepUntil(SteadyClock::time_point until, Sinks& sinks)
{
    while (!interrupted && SteadyClock::now() < until) {
        sinks.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct Progress {
    bool shown = ::isatty(STDERR_FILENO) == 1;
    double lastPassSeconds = 0;
    bool saidSlow = false;

    void show(const Run& run) const
    {
        long malformed = 0;
        for (const auto& [address, n] : run.malformed)
            malformed += n;
        if (shown)
            std::fprintf(stderr, "\rpasses %ld, readings %ld, failed %ld, malformed replies %ld, last pass %.2f s, queue %zu   ",
                         run.fullPasses, run.readings, run.failed, malformed, lastPassSeconds, run.sinks.queued());
    }
    void end(const Run& run) const
    {
        if (shown && run.fullPasses + run.cutPasses > 0)
            std::fprintf(stderr, "\n");
    }
};

void countMalformed(Run& run, int address, long n)
{
    for (auto& [a, count] : run.malformed)
        if (a == address) {
            count += n;
            return;
        }
    run.malformed.emplace_back(address, n);
}

// One pass over the modules into run.pass; kExitLinkLost ends the watch, a module that does not
// answer only fails its readings.
int readPass(Run& run, const WatchSettings& args, std::unique_lock<std::timed_mutex>& held, bool& anyFailed)
{
    for (Watched& w : run.modules) {
        if (interrupted)
            break;
        ValueListing values;
        const long malformedBefore = w.readout->malformedReplies;
        int result = 0;
        watch::Pass digital;  // read while the watchdog knows the loop is on the bus
        Confirmation confirmed;
        {
            OnTheBus onBus(held);
            result = readUnits(*w.readout, values);
            if (result == kExitOk)
                confirmed = confirmValues(*w.readout, values, w.lastGood, args.steps);
            if (result != kExitLinkLost)
                addDigitalStates(*w.readout, w.digital, digital, args.busName, result == kExitOk);
        }
        const int64_t now = wallMs();
        if (result == kExitLinkLost)
            return result;
        watch::Pass part;
        if (result == kExitOk) {
            part = readingsOf(*w.readout, values, now, args.busName, confirmed.unconfirmed);
            w.unitCount = values.units.size();
            run.rereads += confirmed.reread ? 1 : 0;
            run.passUnconfirmed += confirmed.notConfirmed;
            if (run.sinks.print)
                run.link.print(*w.readout, values, confirmed.unconfirmed, run.passNumber, now);
        } else {
            part = failedReadings(*w.readout, w.unitCount, now, args.busName);
            anyFailed = true;
        }
        // Every digital state the pass meant to take, read or failed.
        for (watch::Reading& d : digital) {
            d.timeMs = now;
            part.push_back(std::move(d));
        }
        watch::ModuleSummary m;
        m.address = w.readout->table->slots[0].address;
        m.channel = w.readout->channel;
        m.malformed = w.readout->malformedReplies - malformedBefore;
        for (watch::Reading& r : part) {
            r.pass = run.passNumber;
            ++m.readings;
            m.failed += r.failed ? 1 : 0;
        }
        run.summary.modules.push_back(m);
        run.pass.insert(run.pass.end(), part.begin(), part.end());
        run.sinks.pump();
    }
    return kExitOk;
}

// The pass read so far to the sinks, marked when it is cut short, and counted.
void storePass(Run& run)
{
    if (run.summary.modules.empty())
        return;  // stopped before its first module: no pass at all
    const bool complete = run.summary.modules.size() == run.modules.size();
    run.summary.complete = complete;
    for (watch::Reading& r : run.pass)
        r.complete = complete;
    run.sinks.write(run.pass, run.summary);
    (complete ? run.fullPasses : run.cutPasses) += 1;
    run.readings += static_cast<long>(run.pass.size());
    std::string noisy;
    int failed = 0;
    for (const watch::ModuleSummary& m : run.summary.modules) {
        failed += m.failed;
        if (m.malformed > 0)
            noisy += formatText(" %02XH %ld", m.address, m.malformed);
        countMalformed(run, m.address, m.malformed);
    }
    run.failed += failed;
    run.unconfirmed += run.passUnconfirmed;
    // A healthy pass says nothing; one with failures or noise says what, so a noisy bus shows.
    if (failed > 0 || !noisy.empty())
        std::fprintf(stderr, "rxqctl: pass %lld%s: %d of %zu readings failed%s%s%s\n",
                     static_cast<long long>(run.summary.number), complete ? "" : " (cut short)", failed,
                     run.pass.size(),
                     run.passUnconfirmed > 0 ? formatText(" (%d values not confirmed)", run.passUnconfirmed).c_str() : "",
                     noisy.empty() ? "" : "; malformed replies:", noisy.c_str());
    run.passUnconfirmed = 0;
    run.pass.clear();
    run.summary = {};
}

int watchLoop(Run& run, const WatchSettings& args, std::unique_lock<std::timed_mutex>& held)
{
    const auto period = std::chrono::milliseconds(static_cast<int64_t>(args.periodSeconds * 1000));
    Progress progress;
    auto next = SteadyClock::now();
    bool anyFailed = false;
    int code = kExitOk;
    for (int n = 0; !interrupted && (args.count == 0 || n < args.count); ++n) {
        if (n > 0) {
            // A pass longer than the period is followed at once; the next start is not owed to the past.
            next = std::max(next + period, SteadyClock::now());
            sleepUntil(next, run.sinks);
            if (interrupted)
                break;
        }
        const auto started = SteadyClock::now();
        run.summary = {};
        run.summary.number = ++run.passNumber;
        run.summary.timeMs = wallMs();
        run.summary.bus = args.busName;
        code = readPass(run, args, held, anyFailed);
        progress.lastPassSeconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
        storePass(run);  // what was read before a lost link or a signal is kept
        if (code != kExitOk)
            break;
        // Standard output that cannot be written ends the watch; rxqctl says so as it exits.
        if ((run.sinks.print || args.csv == "-") && std::ferror(stdout)) {
            code = kExitNoAnswer;
            break;
        }
        if (!progress.saidSlow && progress.lastPassSeconds > args.periodSeconds && !interrupted) {
            std::fprintf(stderr, "rxqctl: a pass takes %.2f s, longer than the period of %.2f s; the passes follow "
                                 "one another without a pause\n",
                         progress.lastPassSeconds, args.periodSeconds);
            progress.saidSlow = true;
        }
        progress.show(run);
    }
    progress.end(run);
    if (code != kExitOk || interrupted)
        return code;
    return anyFailed ? kExitNoAnswer : kExitOk;
}

// The run's end, from the loop or the watchdog: the sinks emptied, the summary, what was lost.
int endRun(Run& run, int code, std::chrono::milliseconds brokerLimit)
{
    const Sinks::Lost lost = run.sinks.finish(brokerLimit);
    if (run.fullPasses + run.cutPasses == 0 && interrupted) {
        // Whatever the start-up was doing (a search, a module's retries), a signal ends it as it
        // ends a watch: said, and 0 unless something was lost.
        std::fprintf(stderr, "rxqctl: stopped by a signal during the start-up; no pass was read\n");
        code = kExitOk;
    }
    if (run.fullPasses + run.cutPasses > 0) {
        std::string noisy;
        for (const auto& [address, n] : run.malformed)
            if (n > 0)
                noisy += formatText(" %02XH %ld", address, n);
        std::fprintf(stderr, "rxqctl: %ld full passes%s, %ld readings, %ld failed%s%s%s\n", run.fullPasses,
                     run.cutPasses > 0 ? formatText(" and %ld cut short", run.cutPasses).c_str() : "", run.readings,
                     run.failed,
                     run.rereads > 0 ? formatText(" (%ld values not confirmed, %ld reads made again)", run.unconfirmed,
                                                  run.rereads)
                                           .c_str()
                                     : "",
                     noisy.empty() ? "" : "; malformed replies:", noisy.c_str());
    }
    if (lost.database + lost.broker + lost.csv > 0) {
        // A reading lost for several sinks counts once for each: the line says which.
        const auto total = static_cast<unsigned long long>(lost.database + lost.broker + lost.csv);
        std::string parts;
        for (const auto& [n, sink] : {std::pair{lost.database, "the database"}, std::pair{lost.broker, "the broker"},
                                      std::pair{lost.csv, "the CSV log"}})
            if (n > 0)
                parts += formatText("%s%llu for %s", parts.empty() ? "" : ", ", static_cast<unsigned long long>(n), sink);
        if ((lost.database > 0) + (lost.broker > 0) + (lost.csv > 0) > 1)
            std::fprintf(stderr, "rxqctl: %llu readings were lost (%s)\n", total, parts.c_str());
        else
            std::fprintf(stderr, "rxqctl: %llu readings were lost\n", total);
        if (code == kExitOk)
            code = kExitNoAnswer;
    }
    return code;
}

// A signal ends the watch within a second wherever it is: when the loop has not ended 700 ms after
// it (it is in a module's retries, or in the start-up's search), the watchdog takes the run while
// the loop is on the bus, stores the pass read so far and ends the process. One thread for the
// process, asleep until a signal: a watch starts no thread and wakes nothing while it runs.
class Watchdog {
public:
    // Never destroyed: its thread sleeps on past main.
    static Watchdog& instance()
    {
        static Watchdog* const watchdog = new Watchdog;
        return *watchdog;
    }

    // The run the watchdog may take until release(); a signal already come is seen.
    void watch(Run& run)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        run_ = &run;
        if (interrupted)
            ::sem_post(&semaphore_);
    }
    void release(Run& run)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        run.ended = true;
        run_ = nullptr;
        released_.notify_all();
    }

private:
    Watchdog()
    {
        ::sem_init(&semaphore_, 0, 0);
        watchdogWoken = &semaphore_;
        std::thread([this] { loop(); }).detach();
    }

    void loop()
    {
        for (;;) {
            while (::sem_wait(&semaphore_) != 0) {
            }
            std::unique_lock<std::mutex> lock(mutex_);
            Run* const run = run_;
            if (run == nullptr || !interrupted)
                continue;  // a signal of a run that has ended
            if (released_.wait_for(lock, std::chrono::milliseconds(700), [&] { return run_ != run; }))
                continue;
            std::unique_lock<std::timed_mutex> held(run->lock, std::defer_lock);
            if (!held.try_lock_for(std::chrono::milliseconds(100)) || run->ended)
                continue;  // the loop is in the sinks and ends by itself
            if (run->summary.number > 0)
                storePass(*run);
            std::fflush(stdout);
            const int code = endRun(*run, kExitOk, std::chrono::milliseconds(100));
            std::fflush(stderr);
            platform::restoreSerialPortsNow();  // _exit runs no destructor: the port as it was found
            ::_exit(code);
        }
    }

    sem_t semaphore_{};
    std::mutex mutex_;
    std::condition_variable released_;
    Run* run_ = nullptr;  // under mutex_
};

// The run in the watchdog's care for the scope.
class WatchdogCare {
public:
    explicit WatchdogCare(Run& run) : run_(run) { Watchdog::instance().watch(run); }
    ~WatchdogCare() { Watchdog::instance().release(run_); }
    WatchdogCare(const WatchdogCare&) = delete;
    WatchdogCare& operator=(const WatchdogCare&) = delete;

private:
    Run& run_;
};

}  // namespace

int runWatch(const WatchSettings& args, WatchLink& link)
{
    interrupted = false;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    Run run(link);
    std::unique_lock<std::timed_mutex> held(run.lock);
    if (const int code = openSinks(args, run.sinks); code != kExitOk)
        return code;
    if (run.sinks.db)
        run.passNumber = run.sinks.db->lastPass(args.busName);
    std::string error;
    if (!link.open(error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    int code = kExitOk;
    {
        const WatchdogCare care(run);
        code = findModules(args, link.bus(), run, held);
        describeModules(run.modules, run.sinks);
        if (code == kExitOk)
            code = watchLoop(run, args, held);
        code = endRun(run, code, std::chrono::milliseconds(interrupted ? 300 : 3000));
    }
    run.modules.clear();
    link.close();
    return code;
}

}  // namespace rxq::watch
