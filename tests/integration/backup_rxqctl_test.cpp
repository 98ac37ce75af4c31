// rxqctl backup, diff and restore against a running rxqsim on a pty: a round trip, a replaced
// module at another address with a sensor swapped, a noisy bus that never gets a wrong number, and
// files refused before anything is sent. Skipped when rxqsim or rxqctl has not been built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "integration/child_process.h"
#include "integration/rxqctl_on_sim.h"
#include "integration/json_schema_check.h"
#include "support/sim_control_socket.h"
#include "support/sim_process.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs rxqctl commands through ctl() and judges them by exit status, printed text, JSON and the
// numbers read back from the simulated modules. A test saves the bus with backup(), in some cases
// after renumber() has given the sensors recognisable numbers, then changes the modules, the
// simulator or the saved JSON and checks how diff, restore or the schema responds. The order
// matters: backupFile holds the state at the time of backup(), so whatever is renumbered later is
// what diff must report and restore must undo. The exit statuses expected here are 0 for success
// or no difference, 1 for differences or a silent module, and 4 for a refused file.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class BackupAgainstRxqsim : public RxqctlOnSim {
protected:
    BackupAgainstRxqsim() : RxqctlOnSim("backup", std::chrono::seconds(120)) {}
    void SetUp() override
    {
        RxqctlOnSim::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be checked again here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        backupFile = (dir / "bus.json").string();
    }
    // The numbers of channel `ch` of the module at `address`, in list order.
    std::vector<int> numbers(const std::string& address, int ch)
    {
        // Asks the module afresh through rxqctl on each call, so the result shows what the bus
        // holds now and not what a test sent earlier.
        const Run list = ctl({"numbers", address, "--channel", std::to_string(ch), "--json"});
        EXPECT_EQ(list.exitStatus, 0) << list.err;
        std::vector<int> out;
        const json doc = json::parse(list.out);
        for (const auto& s : doc["sensors"])
            out.push_back(s["number"].get<int>());
        return out;
    }
    // New numbers downloaded and taken by a reset.
    void renumber(const std::string& address, int ch, const std::vector<std::string>& sets)
    {
        // Each entry of `sets` is "index=number" and all of them follow a single --set; a sensor
        // that is not named keeps its number.
        std::vector<std::string> args{"numbers", address, "--channel", std::to_string(ch), "--set"};
        args.insert(args.end(), sets.begin(), sets.end());
        args.push_back("--download");
        // ASSERT_EQ returns from the function it stands in, which must be void; a failed download
        // therefore skips the reset but does not by itself end the calling test.
        ASSERT_EQ(ctl(args).exitStatus, 0);
        ASSERT_EQ(ctl({"reset", address}).exitStatus, 0);
    }
    void backup()
    {
        const Run run = ctl({"backup", "--address", "01", "--output", backupFile});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }

    // One path per test, so a second backup() would replace the first; a test that needs two
    // backups side by side names its own second file.
    std::string backupFile;
};

TEST_F(BackupAgainstRxqsim, RoundTripScrambledNumbersComeBack)
{
    // Numbers unlike the list indexes, so a restore that merely wrote 0, 1, 2 would not pass.
    renumber("01", 0, {"0=10", "1=11", "2=12"});
    backup();
    const json doc = json::parse(fileText(backupFile));
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["modules"][0]["channels"][0]["units"][2]["number"], 12);
    EXPECT_EQ(ctl({"diff", backupFile, "--address", "01"}).exitStatus, 0);

    // Sensor 1 is left at 11, so channel 0 now reads 3, 11, 4 against 10, 11, 12 on file: two
    // differences, not three.
    renumber("01", 0, {"0=3", "2=4"});
    const Run differs = ctl({"diff", backupFile, "--address", "01", "--json"});
    EXPECT_EQ(differs.exitStatus, 1);
    EXPECT_EQ(json::parse(differs.out)["modules"][0]["sensors"].size(), 2u) << differs.out;
    EXPECT_TRUE(matchesSchema(differs.out, "diff"));

    const Run dry = ctl({"restore", backupFile, "--address", "01", "--dry-run"});
    EXPECT_EQ(dry.exitStatus, 0) << dry.err;
    EXPECT_NE(dry.out.find("number 3 -> 10"), std::string::npos) << dry.out;
    EXPECT_EQ(numbers("01", 0), (std::vector<int>{3, 11, 4}));  // a dry run sends nothing

    const Run restore = ctl({"restore", backupFile, "--address", "01", "--yes"});
    ASSERT_EQ(restore.exitStatus, 0) << restore.err;
    EXPECT_NE(restore.out.find("restored as on file (read back)"), std::string::npos) << restore.out;
    const Run same = ctl({"diff", backupFile, "--address", "01"});
    EXPECT_EQ(same.exitStatus, 0) << same.out;
    // Compared whole, not searched, so any extra line about a leftover difference fails the test.
    EXPECT_EQ(same.out, "the bus is as on file\n");
}

TEST_F(BackupAgainstRxqsim, ReplacedModuleAtAnotherAddressWithASwappedSensor)
{
    renumber("01", 1, {"0=20", "1=21"});
    backup();
    // The replacement: another address, its own numbers, and one sensor swapped on the cable.
    ASSERT_EQ(ctl({"config", "01", "--address", "09"}).exitStatus, 0);
    // Both sensors get number 1, so neither matches the file's 20 and 21 and the restore has to
    // tell them apart by something other than their number.
    renumber("09", 1, {"0=1", "1=1"});
    ASSERT_EQ(support::controlLine(control, "swap 9 0 1 0x123456"), "ok");

    // Both addresses are asked: the file knows only 01, which is now silent, while the replacement
    // at 09 is not on file.
    const Run before = ctl({"diff", backupFile, "--address", "01,09"});
    EXPECT_EQ(before.exitStatus, 1);
    EXPECT_NE(before.out.find("module 01H RXQ5586: not answering"), std::string::npos) << before.out;
    EXPECT_NE(before.out.find("module 09H RXQ5586: added"), std::string::npos) << before.out;

    // --address names where the module answers now and --from which module of the file it takes
    // over; the restore also moves it from 09 to 01.
    const Run restore = ctl({"restore", backupFile, "--address", "09", "--from", "01", "--yes"});
    ASSERT_EQ(restore.exitStatus, 0) << restore.out << restore.err;
    EXPECT_NE(restore.out.find("address 09H -> 01H"), std::string::npos) << restore.out;
    EXPECT_NE(restore.out.find("not on file: keeps its number"), std::string::npos) << restore.out;
    // Read at 01, which proves the address change as well; both sensors of channel 1 are on file,
    // so both numbers must be back.
    EXPECT_EQ(numbers("01", 1), (std::vector<int>{20, 21}));

    // Only the swapped sensor differs now: gone from its place, the new one added there.
    const Run after = ctl({"diff", backupFile, "--address", "01,09", "--json"});
    EXPECT_EQ(after.exitStatus, 1);
    const json d = json::parse(after.out);
    // One entry is enough: 01 answers again, and nothing is left at 09 to be reported as added.
    ASSERT_EQ(d["modules"].size(), 1u) << after.out;
    EXPECT_EQ(d["modules"][0]["status"], "changed");
    std::vector<std::string> changes;
    for (const auto& s : d["modules"][0]["sensors"])
        changes.push_back(s["change"].get<std::string>());
    EXPECT_EQ(changes, (std::vector<std::string>{"gone", "added"})) << after.out;
}

TEST_F(BackupAgainstRxqsim, NoisyBusNeverGetsAWrongNumber)
{
    renumber("01", 0, {"0=30", "1=31", "2=32"});
    backup();
    // The two sets of numbers do not overlap, so a number read later shows whether it came from
    // the file (30 to 32), was left alone (5 to 7) or is wrong.
    renumber("01", 0, {"0=5", "1=6", "2=7"});
    ASSERT_EQ(support::controlLine(control, "fault 1 corrupt 0.3"), "ok");
    ASSERT_EQ(support::controlLine(control, "fault 1 garbage 0.1"), "ok");
    // A backup on the noisy bus holds what the clean one holds, or says the module did not answer.
    const std::string noisyFile = (dir / "noisy.json").string();
    const Run noisy = ctl({"backup", "--address", "01", "--output", noisyFile});
    if (noisy.exitStatus == 0) {
        const json a = json::parse(fileText(noisyFile))["modules"][0];
        const json b = json::parse(fileText(backupFile))["modules"][0];
        // Channel 1 was not renumbered between the two backups, so it can be compared whole; in
        // channel 0 only the IDs can match, as its numbers went from 30 to 5 and so on.
        EXPECT_EQ(a["channels"][1], b["channels"][1]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a["channels"][0]["units"][i]["id"], b["channels"][0]["units"][i]["id"]);
    } else {
        // A failed backup still writes its file, with the module marked as not answering.
        EXPECT_EQ(json::parse(fileText(noisyFile))["modules"][0]["answered"], false) << noisy.err;
    }
    // Up to three tries, stopping at the first success; none has to succeed, since the test is
    // about what was written and not about getting through.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (ctl({"restore", backupFile, "--address", "01", "--yes"}).exitStatus == 0)
            break;
    // The faults end before the numbers are read, so a wrong number below is one the module holds
    // and not one garbled on the way back.
    ASSERT_EQ(support::controlLine(control, "fault 1 clear"), "ok");
    ASSERT_EQ(ctl({"reset", "01"}).exitStatus, 0);
    const std::vector<int> got = numbers("01", 0);
    ASSERT_EQ(got.size(), 3u);
    // Each sensor is judged by itself, as a restore may have stopped half way: 30, 6, 32 passes,
    // but 31 on sensor 0 fails.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(got[i] == 30 + i || got[i] == 5 + i) << "sensor " << i << " has " << got[i];
    // Channel 1 was never renumbered, so any other value means a write reached the wrong sensor.
    EXPECT_EQ(numbers("01", 1), (std::vector<int>{0, 1}));
}

// The file as the shipped JSON Schema describes it, also on standard output; a number out of range
// breaks it there too.
TEST_F(BackupAgainstRxqsim, BackupMatchesItsShippedSchema)
{
    backup();
    EXPECT_TRUE(matchesSchema(fileText(backupFile), "backup"));
    const Run out = ctl({"backup", "--address", "01,02"});
    EXPECT_EQ(out.exitStatus, 1) << out.err;  // 02 does not answer: listed as such
    EXPECT_TRUE(matchesSchema(out.out, "backup"));
    // Equality of the whole object, so a silent module may carry no further keys such as empty
    // channels.
    EXPECT_EQ(json::parse(out.out)["modules"][1], (json{{"address", "02"}, {"answered", false}, {"problem", "did not answer"}}));
    json j = json::parse(fileText(backupFile));
    // One above 64, the highest number allowed.
    j["modules"][0]["channels"][0]["units"][0]["number"] = 65;
    EXPECT_FALSE(matchesSchema(j.dump(), "backup"));
}

TEST_F(BackupAgainstRxqsim, RefusedFilesSendNothing)
{
    backup();
    const json good = json::parse(fileText(backupFile));
    // `text` builds the file's content from its own copy of `good`, so no change carries over to
    // the next case; `says` is the part of the error message that names the reason.
    struct Case {
        const char* what;
        std::function<std::string()> text;
        std::string says;
    } cases[] = {
        {"newer schema", [&] { json j = good; j["schema"] = 2; return j.dump(); }, "newer than this program reads"},
        {"bad JSON", [&] { return good.dump().substr(0, 200); }, "not JSON"},
        {"number out of range", [&] { json j = good; j["modules"][0]["channels"][0]["units"][0]["number"] = 99; return j.dump(); },
         "99 is out of range 0..64"},
        {"duplicate ID", [&] { json j = good; j["modules"][0]["channels"][1]["units"][1]["id"] = j["modules"][0]["channels"][0]["units"][0]["id"]; return j.dump(); },
         "is there twice"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "tampered.json";
        writeText(file, c.text());
        const fs::path log = dir / "traffic.log";
        // The log of the previous case must go, or its content could be taken for traffic of this
        // run.
        fs::remove(log);
        const Run run = ctl({"restore", file.string(), "--address", "01", "--yes", "--traffic-log", log.string()});
        EXPECT_EQ(run.exitStatus, 4) << c.what;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find("nothing was sent"), std::string::npos) << c.what << ": " << run.err;
        // Exactly one line break: the reason and "nothing was sent" share a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
        // Either no log was made at all or it has no sent entry; both show that the file was
        // refused before the bus was used.
        EXPECT_TRUE(!fs::exists(log) || fileText(log).find("\ttx\t") == std::string::npos) << c.what;
        // diff must refuse the same file with the same status, not report it as a difference,
        // which would be 1.
        EXPECT_EQ(ctl({"diff", file.string()}).exitStatus, 4) << c.what;
    }
}

}  // namespace
}  // namespace rxq
