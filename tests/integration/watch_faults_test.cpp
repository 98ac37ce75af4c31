// rxqctl watch against rxqsim under the faults a plant meets: a noisy bus, signals at any time, a
// pass cut short, passes longer than the period, an unplugged sensor, a broker never there, and a
// full disk (a small tmpfs of the test's own, as root).
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <map>
#include <regex>

#include "sensordata/onewire_crc.h"
#include "support/mqtt_broker.h"
#include "watch/small_disk.h"
#include "support/sqlite_query.h"
#include "watch_rig.h"

namespace rxq::watchtest {
namespace {

// Makes trouble for a watch and judges it by its exit code, its words on stderr and the rows left
// in SQLite, which query and number read. The trouble comes in three ways: NoisyBus and CorruptBus
// override scenario() with a changed copy of the demo bus, FullDisk puts the database on a small
// disk that can be filled and released, and the tests on the plain rig use signals, simControl,
// long waits or a port without a broker. Where the trouble must hit a watch already under way, the
// test first waits for rows in the database.
std::vector<std::string> query(const fs::path& file, const std::string& sql)
{
    return testsupport::queryRows(file, sql, "|");
}

// An empty result and a NULL, such as max() over no rows, both give -1, where stol would throw. No
// count can be -1, so a waitFor on "at least n rows" just stays false until the rows are there.
long number(const fs::path& file, const std::string& sql)
{
    const auto rows = query(file, sql);
    return rows.empty() || rows[0] == "NULL" ? -1 : std::stol(rows[0]);
}

// Text without any line gives an empty string, as back() may not be called on an empty list.
std::string lastLine(const std::string& text)
{
    const auto lines = linesOf(text);
    return lines.empty() ? std::string() : lines.back();
}

using WatchFaults = WatchRig;

// The demo bus with a tenth of the replies dropped and one in twenty with a bit flipped.
class NoisyBus : public WatchRig {
protected:
    std::string scenario() override
    {
        std::ifstream in(support::scenarioPath("demo"));
        auto s = nlohmann::json::parse(in);
        s["faults"] = {{"drop", 0.1}, {"corrupt", 0.05}};
        // A fixed seed makes the simulator's faults repeatable, so the limits in the test meet the
        // same kind of run each time.
        s["seed"] = 3;
        // The file goes into the rig's directory, so dir has to exist by the time the rig asks for
        // its scenario.
        const fs::path file = dir / "noisy.json";
        std::ofstream(file) << s.dump();
        return file.string();
    }
};

TEST_F(NoisyBus, NoBadIdNorImpossibleValueIsStoredAndTheNoiseIsCounted)
{
    const fs::path db = dir / "plant.db";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,12,23,34,45", "--period", "0.1", "--count", "40", "--db", db.string()}),
                errors);
    // Only -1 is turned down, the result for a child that did not exit by itself. Which exit code
    // the noise leads to is left open.
    ASSERT_NE(watch.exitStatus(std::chrono::seconds(240)), -1);
    const std::string said = fileText(errors);
    // Enough good readings must be there first; on an almost empty table the checks below would
    // pass without testing much.
    ASSERT_GT(number(db, "SELECT count(*) FROM readings WHERE failed = 0"), 400) << said;

    for (const std::string& id : query(db, "SELECT DISTINCT unit_id FROM readings WHERE unit_id <> ''")) {
        // An ASSERT and not an EXPECT: the loop below cuts out two digits for each of eight bytes,
        // and substr throws when it starts past the end. "281102000001A5A5" gives 0x28, 0x11, 0x02
        // and so on.
        ASSERT_EQ(id.size(), 16u);
        std::array<uint8_t, 8> rom{};
        for (size_t i = 0; i < 8; ++i)
            rom[i] = static_cast<uint8_t>(std::stoi(id.substr(2 * i, 2), nullptr, 16));
        EXPECT_TRUE(romIdCrcOk(rom)) << id;
    }
    // kind is stored as a number, so the 40 here is what the JSON output shows as hex 28, and 38
    // is hex 26. Rows with a NULL temperature satisfy neither comparison and are not counted.
    EXPECT_EQ(number(db, "SELECT count(*) FROM readings WHERE failed = 0 AND ("
                         "(kind IN (16, 34, 40) AND (temperature < -55 OR temperature > 125)) OR "
                         "(kind IN (30, 38, 66) AND (temperature < -40 OR temperature > 85)))"),
              0);
    // Each module once in each pass's summary; the noise shows there and on stderr.
    EXPECT_EQ(number(db, "SELECT count(*) FROM pass_summaries"), 5 * 40);
    const long malformed = number(db, "SELECT sum(malformed) FROM pass_summaries");
    EXPECT_GT(malformed, 0);
    EXPECT_NE(said.find("sent a malformed reply to the value read"), std::string::npos) << said;
    // A spoiled reply has to be reported as malformed; it must not be taken for a module that
    // refuses the command.
    EXPECT_EQ(said.find("refused the value read"), std::string::npos) << said;
    EXPECT_NE(said.find("malformed replies:"), std::string::npos) << said;
}

// One reply in eight with a bit flipped, on every module of the demo bus.
class CorruptValues : public WatchRig {
protected:
    std::string scenario() override
    {
        std::ifstream in(support::scenarioPath("demo"));
        auto s = nlohmann::json::parse(in);
        s["faults"] = {{"corrupt", 0.125}};
        s["seed"] = 5;
        const fs::path file = dir / "corrupt-values.json";
        std::ofstream(file) << s.dump();
        return file.string();
    }
};

// The values carry no check: a bit flipped in one is caught by its range or by its step from the
// unit's last good value, and a second read decides. The demo bus's values drift slowly, so a good
// value far from both its neighbours is a corrupted one.
TEST_F(CorruptValues, NoValueStoredAsGoodIsOffByMoreThanAPlausibleStep)
{
    const fs::path db = dir / "plant.db";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,23,45,78,89,AB,BC", "--channel", "all", "--period", "0.1", "--count",
                     "30", "--db", db.string()}),
                errors);
    ASSERT_NE(watch.exitStatus(std::chrono::seconds(280)), -1);
    const std::string said = fileText(errors);
    struct Quantity {
        const char* column;
        double step;
    };
    for (const Quantity q : {Quantity{"temperature", 1.0}, {"humidity", 3.0}, {"volts", 0.1}, {"milliamps", 0.5}}) {
        // A good value off both its unit's good values before and after it by more than the step.
        const std::string good = std::string("SELECT id, address, channel, unit_index, ") + q.column +
                                 " AS v FROM readings WHERE failed = 0 AND " + q.column + " IS NOT NULL";
        const auto off = query(db, "SELECT address, channel, unit_index, before, v, after FROM (SELECT *, lag(v) OVER w "
                                   "AS before, lead(v) OVER w AS after FROM (" + good + ") WINDOW w AS (PARTITION BY "
                                   "address, channel, unit_index ORDER BY id)) WHERE abs(v - before) > " +
                                       std::to_string(q.step) + " AND abs(v - after) > " + std::to_string(q.step));
        EXPECT_TRUE(off.empty()) << q.column << " stored as good but off: " << off.size() << ", first "
                                 << (off.empty() ? "" : off[0]);
    }
    // The second reads were made, and each value they did not confirm is stored as failed with its bytes.
    std::smatch counted;
    ASSERT_TRUE(std::regex_search(said, counted, std::regex(R"(\((\d+) values not confirmed, (\d+) reads made again\))")))
        << said;
    EXPECT_GT(std::stol(counted[2]), 0);
    EXPECT_EQ(number(db, "SELECT count(*) FROM readings WHERE failed = 1 AND text LIKE '%not confirmed%' AND raw <> ''"),
              std::stol(counted[1]));
}

// rxqctl values shows the data display's line as it is, and marks a value the sensor cannot give:
// a DS2438 stops at +85 ℃; a DS18S20 at the end of its range is not marked.
TEST_F(WatchFaults, ValuesMarksAValueTheSensorCannotGiveInTextAndJson)
{
    ASSERT_EQ(simControl("temp 1 1 0 -55"), "ok");
    ASSERT_EQ(simControl("temp 1 1 2 100"), "ok");
    Child text(ctl({"values", "01", "--channel", "1"}));
    ASSERT_EQ(text.exitStatus(std::chrono::seconds(30)), 0);
    const auto lines = linesOf(text.output());
    ASSERT_GE(lines.size(), 3u) << text.output();
    EXPECT_EQ(lines[0].find("[implausible"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[2].ends_with("  [implausible: outside -40..+85 ℃]")) << lines[2];
    Child json(ctl({"values", "01", "--channel", "1", "--json"}));
    ASSERT_EQ(json.exitStatus(std::chrono::seconds(30)), 0);
    const auto units = nlohmann::json::parse(json.output())["units"];
    EXPECT_TRUE(units[0]["implausible"].is_null());
    EXPECT_EQ(units[2]["implausible"], "outside -40..+85 ℃");
    EXPECT_EQ(units[2]["line"].get<std::string>().find("implausible"), std::string::npos) << "the line as displayed";
}

// Three replies in ten with a bit flipped: the seed decides which, so a run repeats.
template <int Seed>
class CorruptBus : public WatchRig {
protected:
    std::string scenario() override
    {
        std::ifstream in(support::scenarioPath("demo"));
        auto s = nlohmann::json::parse(in);
        s["faults"] = {{"corrupt", 0.3}};
        // GoogleTest creates a fixture without arguments, so the seed is a template parameter and
        // each seed gets a fixture type of its own.
        s["seed"] = Seed;
        const fs::path file = dir / "corrupt.json";
        std::ofstream(file) << s.dump();
        return file.string();
    }
    // The ID list of module 01: its JSON, and how often the listing was sent.
    std::pair<nlohmann::json, size_t> listed(int& code, std::string& said)
    {
        // The traffic log shows from outside how often rxqctl asked, which its normal output does
        // not tell.
        const fs::path traffic = dir / "traffic.log";
        const fs::path errors = dir / "stderr";
        Child ids(ctl({"ids", "01", "--json", "--traffic-log", traffic.string()}), errors.string());
        code = ids.exitStatus(std::chrono::seconds(60));
        said = fileText(errors);
        const std::string out = ids.output();
        // The search text is a tab, the command &010 and its carriage return, which the log writes
        // out as a backslash and an r. Empty output becomes a null JSON value, because parsing an
        // empty string would throw.
        return {out.empty() ? nlohmann::json() : nlohmann::json::parse(out), occurrences(fileText(traffic), "\t&010\\r")};
    }
};
using SecondListingWhole = CorruptBus<3>;
using EveryListingMalformed = CorruptBus<77>;

TEST_F(SecondListingWhole, AListingThatFailsItsChecksIsReadAgain)
{
    int code = -1;
    std::string said;
    const auto [json, sent] = listed(code, said);
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(sent, 2u);
    ASSERT_EQ(json["units"].size(), 4u) << json.dump();
    for (const auto& u : json["units"])
        EXPECT_EQ(u["crcOk"], true) << u.dump();
}

TEST_F(EveryListingMalformed, AListingStillMalformedAfterThreeReadsIsRefused)
{
    int code = -1;
    std::string said;
    const auto [json, sent] = listed(code, said);
    EXPECT_EQ(code, 1);
    // Three is the bound: a listing that fails its checks each time must not be asked for forever.
    EXPECT_EQ(sent, 3u);
    EXPECT_TRUE(json.is_null()) << "nothing is shown from it";
    EXPECT_NE(said.find("rxqctl: module 01H sent a malformed reply to the ID list"), std::string::npos) << said;
}

// The readings of module `address` in each pass, as "failed|channel|index|text" rows.
std::map<long, std::vector<std::string>> readingsByPass(const fs::path& db, int address)
{
    std::map<long, std::vector<std::string>> out;
    for (const std::string& row :
         query(db, "SELECT pass, failed, channel, unit_index, text FROM readings WHERE address = " +
                       std::to_string(address) + " ORDER BY pass, id")) {
        const size_t bar = row.find('|');
        out[std::stol(row.substr(0, bar))].push_back(row.substr(bar + 1));
    }
    return out;
}

TEST_F(WatchFaults, EveryDigitalStateThePassMeantIsStoredAndNoIoUnitIdFailingItsCrc)
{
    struct Case {
        const char* fault;
        std::vector<std::string> pass56;  // what each pass holds of the 6183
    } cases[] = {
        // The input read lost: the two sensors read, the digital row failed.
        {"fault 0x56 drop 1 #560", {"0|3|0|", "0|3|1|", "1|0|0|no answer"}},
        // The module silent on its value read: every reading of it failed, the digital one too.
        {"fault 0x56 drop 1 #563", {"1|3|0|no answer", "1|3|1|no answer", "1|0|0|no answer"}},
    };
    for (const Case& c : cases) {
        const fs::path db = dir / "plant.db";
        fs::remove(db);
        ASSERT_EQ(simControl("fault 0x56 clear"), "ok");
        ASSERT_EQ(simControl(c.fault), "ok");
        // Every IO unit ID of the 6184 with a bit flipped somewhere in its reply.
        ASSERT_EQ(simControl("fault 0x67 corrupt 1 ^670"), "ok");
        const fs::path errors = dir / "stderr";
        Child watch(ctl({"watch", "--address", "56,67", "--period", "0.1", "--count", "3", "--db", db.string()}),
                    errors);
        ASSERT_NE(watch.exitStatus(std::chrono::seconds(120)), -1);
        const auto of56 = readingsByPass(db, 0x56);
        ASSERT_EQ(of56.size(), 3u) << fileText(errors);
        for (const auto& [pass, rows] : of56) {
            ASSERT_EQ(rows.size(), c.pass56.size()) << c.fault << " pass " << pass;
            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_TRUE(rows[i].starts_with(c.pass56[i])) << c.fault << ": " << rows[i];
        }
        // The 6184: its sensor and both IO units in every pass; an IO unit whose ID came corrupted
        // is failed, never stored under that ID.
        const auto of67 = readingsByPass(db, 0x67);
        ASSERT_EQ(of67.size(), 3u);
        for (const auto& [pass, rows] : of67)
            EXPECT_EQ(rows.size(), 3u) << "pass " << pass;
        EXPECT_GT(number(db, "SELECT count(*) FROM readings WHERE address = 103 AND failed = 1 AND channel = 0 AND "
                             "(text = 'malformed reply' OR text LIKE 'ID % fails its CRC')"),
                  0);
        for (const std::string& id : query(db, "SELECT DISTINCT unit_id FROM readings WHERE address = 103 AND unit_id <> ''")) {
            std::array<uint8_t, 8> rom{};
            for (size_t i = 0; i < 8; ++i)
                rom[i] = static_cast<uint8_t>(std::stoi(id.substr(2 * i, 2), nullptr, 16));
            EXPECT_TRUE(romIdCrcOk(rom)) << id;
        }
    }
}

// Options typed carelessly: one line each, exit 4, and no file left behind.
TEST_F(WatchFaults, CarelessOptionsAreRefusedWithOneLineAndLeaveNothing)
{
    const fs::path db = dir / "plant.db";
    struct Case {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--period", "nan"}, "expected seconds from 0.1 to 86400"},
        {{"--period", "inf"}, "expected seconds from 0.1 to 86400"},
        {{"--queue", "99999999999999999999"}, "expected a number of readings from 1 to 10000000"},
        {{"--queue", "0"}, "expected a number of readings from 1 to 10000000, not 0"},
        {{"--address", "01,01"}, "the address 01 is given twice"},
        {{"--mqtt", "::1"}, "[::1]:1883"},
        {{"--mqtt", "no.such.host.invalid"}, "the host name no.such.host.invalid does not resolve"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"watch", "--address", "01", "--count", "1", "--db", db.string()};
        for (size_t i = 0; i + 1 < c.args.size(); i += 2) {
            const auto at = std::find(args.begin(), args.end(), c.args[i]);
            if (at != args.end())
                *(at + 1) = c.args[i + 1];
            else
                args.insert(args.end(), {c.args[i], c.args[i + 1]});
        }
        const fs::path errors = dir / "stderr";
        Child watch(ctl(args), errors);
        EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 4) << c.args[1];
        const std::string said = fileText(errors);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_LE(linesOf(said).size(), 2u) << said;  // CLI11 adds its "Run with --help" line
        EXPECT_FALSE(fs::exists(db)) << c.args[1] << ": a database was left behind";
    }
}

// Wherever the start-up is (the search of every address takes 30 s; a module not there is tried
// three times), a signal ends it within a second with one line and exit 0, as it ends a watch.
TEST_F(WatchFaults, ASignalEndsTheStartUpAtOnce)
{
    struct Case {
        const char* addresses;
        int afterMs;
        int signal;
    } cases[] = {{"all", 300, SIGTERM}, {"all", 2000, SIGINT}, {"01,99", 200, SIGTERM}, {"01,99", 1500, SIGTERM}};
    for (const Case& c : cases) {
        const fs::path errors = dir / "stderr";
        Child watch(ctl({"watch", "--address", c.addresses, "--period", "1"}), errors);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        const auto sent = std::chrono::steady_clock::now();
        watch.signal(c.signal);
        EXPECT_EQ(watch.exitStatus(std::chrono::seconds(5)), 0) << c.addresses << " " << c.afterMs << ": " << fileText(errors);
        EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1500));
        const std::string said = fileText(errors);
        EXPECT_EQ(occurrences(said, "rxqctl: stopped by a signal during the start-up; no pass was read\n"), 1u)
            << c.addresses << " " << c.afterMs << ": " << said;
    }
}

TEST_F(WatchFaults, APassCutShortBySignalIsMarkedAndNotCountedAsFull)
{
    const fs::path db = dir / "plant.db";
    const fs::path csv = dir / "watch.csv";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.2", "--db", db.string(), "--csv", csv.string()}),
                errors);
    // Twelve rows are two passes: four units of module 01 and two of module 12 make six readings
    // each time.
    ASSERT_TRUE(waitFor([&] { return number(db, "SELECT count(*) FROM readings") >= 12; }, std::chrono::seconds(60)));
    // Module 12 silent: its read runs through the retries, and the signal comes in the middle of it.
    ASSERT_EQ(simControl("silence 0x12"), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(5)), 0) << fileText(errors);

    const long last = number(db, "SELECT max(pass) FROM readings");
    // The rows marked incomplete must be as many as the rows of the last pass. The next query
    // shows that this pass has only incomplete rows, all from module 01, so no earlier pass can be
    // marked.
    EXPECT_EQ(number(db, "SELECT count(*) FROM readings WHERE complete = 0"),
              number(db, "SELECT count(*) FROM readings WHERE pass = " + std::to_string(last)));
    EXPECT_EQ(query(db, "SELECT DISTINCT address, complete FROM readings WHERE pass = " + std::to_string(last)),
              (std::vector<std::string>{"1|0"}));
    EXPECT_EQ(number(db, "SELECT count(*) FROM pass_summaries WHERE complete = 0"), 1);
    // The passes before the last one are whole, with six rows each: if last is 4, that makes 18.
    EXPECT_EQ(number(db, "SELECT count(*) FROM readings WHERE complete = 1"), 6 * (last - 1));
    const std::string lastRow = lastLine(fileText(csv));
    // A row ends in pass and complete, so the tail is as long as the pass number plus two
    // characters: for pass 12 it is "12,0", four characters.
    EXPECT_EQ(lastRow.substr(lastRow.size() - (std::to_string(last).size() + 2)), std::to_string(last) + ",0") << lastRow;
    EXPECT_NE(fileText(errors).find("rxqctl: " + std::to_string(last - 1) + " full passes and 1 cut short"),
              std::string::npos)
        << fileText(errors);
}

TEST_F(WatchFaults, ASecondSignalEndsItAtOnce)
{
    const fs::path db = dir / "plant.db";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.2", "--db", db.string()}), errors);
    ASSERT_TRUE(waitFor([&] { return number(db, "SELECT count(*) FROM readings") >= 6; }, std::chrono::seconds(60)));
    ASSERT_EQ(simControl("silence 0x12"), "ok");
    // Long enough for the watch to be caught up in the retries to module 12, so that the first
    // signal finds a read in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    watch.signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // two presses, not one signal pending twice
    watch.signal(SIGINT);
    // One signal in the same situation ends with 0 in the test above; the 1 tells a caller that
    // this run was broken off.
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(5)), 1);
    EXPECT_NE(fileText(errors).find("rxqctl: stopped at once"), std::string::npos) << fileText(errors);
}

TEST_F(WatchFaults, PassesLongerThanThePeriodAreSaidOnceAndAnUnpluggedSensorFails)
{
    // Done before the watch starts, so the sensor fails from the first pass on and the counts
    // below are exact.
    ASSERT_EQ(simControl("unplug 0x01 0 1"), "ok");
    const fs::path db = dir / "plant.db";
    const fs::path errors = dir / "stderr";
    // The prescribed waits make a pass of two modules longer than 0.1 s.
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.1", "--count", "4", "--prescribed-timing", "--db",
                     db.string()}),
                errors);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(60)), 0) << fileText(errors);
    const std::string said = fileText(errors);
    // All four passes are too long, yet the message must come a single time.
    EXPECT_EQ(occurrences(said, "rxqctl: a pass takes "), 1u) << said;
    EXPECT_NE(said.find(", longer than the period of 0.10 s"), std::string::npos) << said;
    // DISTINCT folds the rows of four passes into one if they agree. SQLite's substr counts from
    // 1, and "failed: " with its space is eight characters, so the reason after it is left open.
    EXPECT_EQ(query(db, "SELECT DISTINCT failed, substr(text, 1, 8), temperature FROM readings WHERE address = 1 AND "
                        "unit_index = 1"),
              (std::vector<std::string>{"1|failed: |NULL"}));
    // Four units over four passes make 16 readings, and the unplugged one fails once in each pass.
    // With the two units of module 12 the total below is 6 * 4 = 24.
    EXPECT_EQ(query(db, "SELECT sum(failed), sum(readings) FROM pass_summaries WHERE address = 1"),
              (std::vector<std::string>{"4|16"}));
    EXPECT_NE(said.find("rxqctl: 4 full passes, 24 readings, 4 failed"), std::string::npos) << said;
}

TEST_F(WatchFaults, ABrokerNeverThereWithoutADatabaseLosesTheReadingsAndSaysSo)
{
    const fs::path errors = dir / "stderr";
    // The port was free a moment ago and the test starts no broker on it, so the watch has nobody
    // to connect to.
    Child watch(ctl({"watch", "--address", "12", "--period", "0.2", "--count", "3", "--mqtt",
                     "127.0.0.1:" + std::to_string(::support::freeLoopbackPort())}),
                errors);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(60)), 1);
    const std::string said = fileText(errors);
    // rfind with position 0 looks at the start of the line only, so this means "begins with". The
    // warning must be the first thing said, before any reading is at risk.
    EXPECT_EQ(linesOf(said)[0].rfind("rxqctl: without --db the readings wait for the broker only in memory", 0), 0u)
        << said;
    // Two units of module 12 over three passes make six readings. Without a database nothing keeps
    // them after the end, so the last line gives the same number as lost.
    EXPECT_NE(said.find("rxqctl: 6 readings did not reach the broker"), std::string::npos) << said;
    EXPECT_EQ(lastLine(said), "rxqctl: 6 readings were lost");
}

// The disk is mounted inside the rig's directory, which fixes the order: the rig is set up first
// and the mount added, and TearDown takes the mount away before the rig goes.
class FullDisk : public WatchRig {
protected:
    void SetUp() override
    {
        WatchRig::SetUp();
        // A failed ASSERT or a skip in the rig's SetUp returns from that function only, so it has
        // to be asked for here before the mount is tried.
        if (HasFatalFailure() || IsSkipped())
            return;
        // mount() gives back an empty string when it worked and otherwise the reason, which
        // becomes the skip message.
        if (const std::string why = disk.mount(dir / "disk", 1024 * 1024); !why.empty())
            GTEST_SKIP() << why;
    }
    void TearDown() override
    {
        disk.unmount();
        WatchRig::TearDown();
    }
    testdisk::SmallDisk disk;
};

TEST_F(FullDisk, ADiskFullAtTheStartIsSaidExits1AndLeavesNoFile)
{
    disk.fill();
    const fs::path db = dir / "disk" / "plant.db";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01", "--count", "1", "--db", db.string()}), errors);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 1);
    const std::string said = fileText(errors);
    EXPECT_EQ(linesOf(said).size(), 1u) << said;
    EXPECT_NE(said.find("full"), std::string::npos) << said;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(db.string() + suffix)) << suffix << " left behind";
}

TEST_F(FullDisk, ReadingsWaitInMemoryAndAreWrittenOnceTheDiskTakesThem)
{
    const fs::path db = dir / "disk" / "plant.db";
    // Kept outside the small disk, so the messages the test waits for can still be written when
    // that disk is full.
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.2", "--db", db.string()}), errors);
    ASSERT_TRUE(waitFor([&] { return number(db, "SELECT count(*) FROM readings") >= 6; }, std::chrono::seconds(60)));
    // By now at least one pass is stored, so the database exists with its tables and only further
    // writes meet the full disk.
    disk.fill();
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("cannot write the database") != std::string::npos; },
                        std::chrono::seconds(30)));
    // At a period of 0.2 s a second leaves room for several more passes, which have to be held in
    // memory meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    disk.release();
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("the database is written again") != std::string::npos; },
                        std::chrono::seconds(30)));
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(10)), 0) << fileText(errors);
    const long passes = number(db, "SELECT max(pass) FROM readings");
    // Passes are numbered from 1, so a highest number equal to the count of different numbers
    // means there is no gap: with 9 as the highest, all of 1 to 9 must be there.
    EXPECT_EQ(number(db, "SELECT count(DISTINCT pass) FROM readings"), passes) << "no pass is missing";
    // Each pass has a summary row for each module; taking address 1 alone counts every full pass
    // once, and each of them must have its six readings. More would mean that a pass was written
    // twice.
    EXPECT_EQ(number(db, "SELECT count(*) FROM readings WHERE complete = 1"),
              6 * number(db, "SELECT count(*) FROM pass_summaries WHERE complete = 1 AND address = 1"));
}

TEST_F(FullDisk, PastTheBoundOfMemoryTheWatchCountsWhatWasLostAndExits1)
{
    const fs::path db = dir / "disk" / "plant.db";
    const fs::path errors = dir / "stderr";
    // A queue of 12 holds just two passes of six readings, so the bound is reached soon after the
    // disk is full.
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.2", "--db", db.string(), "--queue", "12"}), errors);
    ASSERT_TRUE(waitFor([&] { return number(db, "SELECT count(*) FROM readings") >= 6; }, std::chrono::seconds(60)));
    disk.fill();
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("the oldest are dropped") != std::string::npos; },
                        std::chrono::seconds(30)));
    // The disk is not released in this test, so the watch has to end while it still cannot write.
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(10)), 1);
    // How many readings are lost depends on timing, so the number is left open and only the words
    // around it are checked. As the last line, it is what an operator sees when the watch has
    // ended.
    const std::string last = lastLine(fileText(errors));
    EXPECT_EQ(last.rfind("rxqctl: ", 0), 0u);
    EXPECT_NE(last.find(" readings were lost"), std::string::npos) << fileText(errors);
}

}  // namespace
}  // namespace rxq::watchtest
