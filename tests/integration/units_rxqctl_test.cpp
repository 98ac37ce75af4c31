// rxqctl ids and values against a running rxqsim, over its pty and through its gateway, and a
// --watch --csv log ended by the operator's Ctrl-C. Skipped when rxqsim or rxqctl is not built.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"
#include "json_schema_check.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

// Runs rxqctl as a child process against a simulated bus and checks its exit status, its text,
// JSON and CSV output and its error lines. The fixture starts a new simulator for each test and
// keeps the two ways to reach it as option pairs, the pty first and the gateway second. A test
// joins a subcommand with one of those pairs, mostly waits for the child to end, and then parses
// what it printed. Several tests pick a pair by its index, so the order of the pairs must stay.
class UnitsAgainstRxqsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        // The process id keeps test processes that run at the same time from taking each other's
        // link.
        ptyLink = fs::temp_directory_path() / ("rxq-units-" + std::to_string(::getpid()));
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", support::scenarioPath("demo"), "--pty", ptyLink, "--tcp", "127.0.0.1:0"}});
        // Port 0 leaves the choice of port to the system, so the number can be asked for only once
        // the simulator is ready.
        ASSERT_TRUE(sim->ready()) << sim->error();
        links = {{"--device", ptyLink}, {"--gateway", "127.0.0.1:" + std::to_string(sim->port("tcp"))}};
    }

    // Takes the arguments by value and puts the program before them and the link after: {"ids",
    // "01"} over the pty becomes rxqctl ids 01 --device LINK.
    std::vector<std::string> ctl(std::vector<std::string> args, const std::vector<std::string>& link)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl"));
        args.insert(args.end(), link.begin(), link.end());
        return args;
    }

    std::unique_ptr<support::SimProcess> sim;
    std::string ptyLink;
    std::vector<std::vector<std::string>> links;
};

// A closing newline adds no empty line: "a\nb\n" gives two lines and an empty text none. A last
// line without its newline still counts.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(UnitsAgainstRxqsim, IdsAndValuesOverPtyAndGateway)
{
    // Both links must give the same answers; link[0], the option's name, tells in a failure
    // message which one did not.
    for (const auto& link : links) {
        Child ids(ctl({"ids", "78", "--channel", "1"}, link));
        ASSERT_EQ(ids.exitStatus(std::chrono::seconds(60)), 0) << link[0];
        const auto idLines = linesOf(ids.output());
        // Fatal on a wrong count, because the next check reads the second line.
        ASSERT_EQ(idLines.size(), 5u) << ids.output();
        EXPECT_EQ(idLines[1].substr(0, 8), "01(02)->") << link[0];

        Child values(ctl({"values", "01", "--channel", "0", "--json"}, link));
        ASSERT_EQ(values.exitStatus(std::chrono::seconds(60)), 0) << link[0];
        EXPECT_TRUE(matchesSchema(values.output(), "values"));
        const auto out = nlohmann::json::parse(values.output());
        EXPECT_EQ(out["address"], "01");
        ASSERT_EQ(out["units"].size(), 4u);
        const auto& first = out["units"][0];
        EXPECT_EQ(first["index"], 0);
        EXPECT_EQ(first["number"], 0);
        EXPECT_EQ(first["id"].get<std::string>().size(), 16u);
        EXPECT_EQ(first["kind"], "28");
        EXPECT_EQ(first["bytes"].size(), 4u);
        // One reading in two forms: the text carries three decimals, the JSON number compares as
        // 21.5. A unit without humidity still has the key, set to null.
        EXPECT_EQ(first["text"], "(--B20--)(+21.500)℃");
        EXPECT_EQ(first["temperature"], 21.5);
        EXPECT_TRUE(first["humidity"].is_null());
    }

    // The failed sensor of module F0 reads without a value; an empty channel is an error.
    Child failed(ctl({"values", "F0", "--channel", "1", "--json"}, links[0]));
    // A sensor that fails does not fail the command; only the unit's own text and null value show
    // it.
    ASSERT_EQ(failed.exitStatus(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(matchesSchema(failed.output(), "values"));
    const auto out = nlohmann::json::parse(failed.output());
    EXPECT_EQ(out["units"][0]["text"], "(--------------)");
    EXPECT_TRUE(out["units"][0]["temperature"].is_null());
    Child empty(ctl({"values", "01", "--channel", "3"}, links[0]));
    EXPECT_EQ(empty.exitStatus(std::chrono::seconds(60)), 1);
    // Channel 3 above is accepted but has nothing to read, exit 1; channel 9 is refused as an
    // argument, exit 4.
    Child usage(ctl({"values", "01", "--channel", "9"}, links[0]));
    EXPECT_EQ(usage.exitStatus(std::chrono::seconds(60)), 4);
}

TEST_F(UnitsAgainstRxqsim, IdsAndValuesMeanOneKindAndCheckEachIdsCrc)
{
    // The 5786's 4772 units and a mixed module's marked sensors: the kind is the decoded one in both.
    for (const auto& [address, channel] : {std::pair{"45", "1"}, std::pair{"89", "all"}}) {
        Child ids(ctl({"ids", address, "--channel", channel, "--json"}, links[0]));
        ASSERT_EQ(ids.exitStatus(std::chrono::seconds(60)), 0) << address;
        Child values(ctl({"values", address, "--channel", channel, "--json"}, links[0]));
        ASSERT_EQ(values.exitStatus(std::chrono::seconds(60)), 0) << address;
        EXPECT_TRUE(matchesSchema(ids.output(), "ids"));
        EXPECT_TRUE(matchesSchema(values.output(), "values"));
        const auto listed = nlohmann::json::parse(ids.output())["units"];
        const auto read = nlohmann::json::parse(values.output())["units"];
        // The loop pairs the two lists by position, so they must have one length and one order.
        // Two empty lists would pass it without a single check, hence the next assertion.
        ASSERT_EQ(listed.size(), read.size()) << address;
        ASSERT_FALSE(listed.empty()) << address;
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i]["kind"], read[i]["kind"]) << address << " unit " << i;
            // The family is the first two digits of the ID, whatever the decoded kind says.
            EXPECT_EQ(listed[i]["family"], listed[i]["id"].get<std::string>().substr(0, 2)) << address << " unit " << i;
            EXPECT_EQ(listed[i]["crcOk"], read[i]["crcOk"]) << address << " unit " << i;
        }
    }
    Child sensors(ctl({"ids", "89", "--channel", "all", "--json"}, links[0]));
    ASSERT_EQ(sensors.exitStatus(std::chrono::seconds(60)), 0);
    size_t roms = 0;
    const auto all = nlohmann::json::parse(sensors.output());
    for (const auto& u : all["units"]) {
        // A marked sensor's kind differs from its family by the top bit: 28 becomes A8 and 26
        // becomes A6.
        if (u["kind"] == "A8" || u["kind"] == "A6") {
            EXPECT_EQ(u["family"], u["kind"] == "A8" ? "28" : "26");
            EXPECT_EQ(u["crcOk"], true);
            ++roms;
        } else {
            // Null, not false: for these units there is no verdict on a CRC.
            EXPECT_TRUE(u["crcOk"].is_null()) << u.dump();
        }
    }
    // Without this count the loop would also pass if no marked sensor were listed.
    EXPECT_EQ(roms, 2u);

    // A 6183 has two fixed sensors and no channel to list.
    const fs::path errors = fs::temp_directory_path() / ("rxq-units-" + std::to_string(::getpid()) + ".err");
    // Standard error goes to a file of its own, so that standard output can be shown to stay
    // empty.
    Child fixed(ctl({"ids", "56"}, links[0]), errors.string());
    EXPECT_EQ(fixed.exitStatus(std::chrono::seconds(60)), 1);
    EXPECT_EQ(fixed.output(), "");
    std::ifstream e(errors);
    std::string line;
    std::getline(e, line);
    EXPECT_EQ(line, "rxqctl: module 56H has no sensor channels");
    fs::remove(errors);
}

TEST_F(UnitsAgainstRxqsim, WatchWritesACompleteCsvUntilCtrlC)
{
    const fs::path csv = fs::temp_directory_path() / ("rxq-units-" + std::to_string(::getpid()) + ".csv");
    {
        Child counted(ctl({"values", "01", "--channel", "1", "--watch", "0.2", "--count", "3", "--csv", csv}, links[0]));
        ASSERT_EQ(counted.exitStatus(std::chrono::seconds(60)), 0);
    }
    // Reads the whole file anew at each call; a file that does not exist yet gives no lines.
    auto rows = [&] {
        std::ifstream f(csv);
        std::stringstream s;
        s << f.rdbuf();
        return linesOf(s.str());
    };
    auto lines = rows();
    // The header and three passes of three units: 10 lines.
    ASSERT_EQ(lines.size(), 1u + 3u * 3u);
    EXPECT_EQ(lines[0], "time,address,channel,index,id,kind,text,temperature,humidity,volts,milliamps,inputs,outputs,"
                        "failed,raw,pass,complete");
    for (size_t i = 1; i < lines.size(); ++i) {
        // 17 columns make 16 commas. Every comma is counted, so this holds only while no quoted
        // text contains one.
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 16) << lines[i];
        EXPECT_EQ(lines[i][10], 'T') << lines[i];       // 2026-12-24T08:00:00.000+00:00
        EXPECT_EQ(lines[i][19], '.') << lines[i];
        EXPECT_NE(lines[i].find(",01,1,"), std::string::npos) << lines[i];
    }
    // The text is rounded, 43.2, while the humidity column keeps four decimals, 43.1646.
    EXPECT_NE(lines[3].find("\"(+23.000℃)(+43.2%)\",23.0000,43.1646"), std::string::npos) << lines[3];

    // Without a count it runs until Ctrl-C and leaves whole rows behind.
    fs::remove(csv);
    Child open(ctl({"values", "01", "--channel", "1", "--watch", "0.2", "--csv", csv}, links[0]));
    // Waits up to 100 times 0.1 s for the header and one pass of three rows. The old file had to
    // go first, as its 10 lines would end the wait at once.
    for (int i = 0; i < 100 && rows().size() < 4; ++i)
        ::usleep(100000);
    open.signal(SIGINT);
    EXPECT_EQ(open.exitStatus(std::chrono::seconds(30)), 0);
    lines = rows();
    EXPECT_GE(lines.size(), 4u);
    // A pass is written whole or not at all: 7 lines are the header and two passes, 8 would be a
    // pass cut short.
    EXPECT_EQ((lines.size() - 1) % 3, 0u);
    fs::remove(csv);
}

TEST_F(UnitsAgainstRxqsim, WatchStopsWhenTheGatewayGoes)
{
    Child watching(ctl({"values", "01", "--watch", "0.3"}, links[1]));
    // Output from a unit proves that the watch was reading before the gateway goes, so the exit
    // below is not a failed connection at the start.
    ASSERT_TRUE(watching.readUntil("03->", std::chrono::seconds(30)));
    sim->terminate();
    // No signal is sent to the watch: it must notice the loss and end by itself, with a status of
    // its own.
    EXPECT_EQ(watching.exitStatus(std::chrono::seconds(30)), 3);
}

// Standard output that cannot be written (a full disk: /dev/full) fails the subcommand with one
// line, whatever it printed: a listing, a JSON document, a watch's rows.
TEST_F(UnitsAgainstRxqsim, StandardOutputThatCannotBeWrittenIsExitOne)
{
    const fs::path errors = fs::path(ptyLink).concat(".stderr");
    const std::vector<std::vector<std::string>> commands = {
        {"values", "01", "--json"},
        {"ids", "01"},
        {"values", "01", "--watch", "0.1", "--count", "2", "--csv", "-"},
        {"watch", "--address", "01", "--count", "2", "--period", "0.1"},
    };
    for (const auto& command : commands) {
        // All commands share one error file, so the count of one line below needs each run to
        // start it afresh.
        Child run(ctl(command, links[0]), errors.string(), "/dev/full");
        EXPECT_EQ(run.exitStatus(std::chrono::seconds(60)), 1) << command[0];
        std::ifstream in(errors);
        std::stringstream said;
        said << in.rdbuf();
        const std::vector<std::string> lines = linesOf(said.str());
        // With the reason when the last write told it.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("rxqctl: cannot write standard output", 0) == 0; }),
                  1)
            << command[0] << ": " << said.str();
    }
    fs::remove(errors);
}

}  // namespace
}  // namespace rxq
