// rxqctl io against a running rxqsim on a pty: the demo's 6183 and 6184 read, switched and read
// back, and the refusals. Skipped when rxqsim or rxqctl has not been built.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "support/sim_process.h"
#include "json_schema_check.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

// Runs rxqctl's io and itu subcommands against a simulated module bus and checks exit status, both
// output streams and, in some tests, the traffic the simulator logged. The fixture starts an
// rxqsim on a pty before each test and ends it afterwards, so state switched by one run is seen by
// later runs of the same test but not by other tests. Each tool run goes through one helper that
// returns its results as a value. A derived fixture replaces the demo scenario with a module whose
// replies are corrupted, and pairs each logged reply with the frame it answered.
struct ToolRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The log, pty and error file names are told apart by process id alone, so a test may hold only
// one simulator and one tool run at a time.
class IoAgainstRxqsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When RXQ_SOURCE_DIR is unset the scenario is looked for under the current directory.
        const char* source = std::getenv("RXQ_SOURCE_DIR");
        log = fs::temp_directory_path() / ("rxq-io-" + std::to_string(::getpid()) + ".jsonl");
        start((fs::path(source ? source : ".") / "sim/scenarios/demo.json").string(), {"--log", log});
    }
    void TearDown() override
    {
        // The simulator is ended before its log is removed. After a skipped start the pointer is
        // null and the log may not exist; neither reset nor remove minds that.
        sim.reset();
        if (!log.empty())
            fs::remove(log);
    }

    // The leads of the frames rxqsim heard so far.
    std::string leadsHeard()
    {
        // The log is read from its beginning on each call, so the result covers the whole test so
        // far, not just the last run.
        std::ifstream in(log);
        std::string leads;
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            // The direction is the simulator's: "rx" marks a frame that rxqctl sent. Only its
            // first character is kept, and an empty text adds nothing.
            if (j["dir"] == "rx")
                leads += j["text"].get<std::string>().substr(0, 1);
        }
        return leads;
    }

    // Returns void because the ASSERT and SKIP macros leave by a plain return. They leave only
    // this function, but gtest does not run the test body after a skip or fatal failure during
    // SetUp, so tests can rely on a ready simulator.
    void start(const std::string& scenario, std::vector<std::string> more = {})
    {
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        pty = fs::temp_directory_path() / ("rxq-io-" + std::to_string(::getpid()));
        std::vector<std::string> args{"-s", scenario, "--pty", pty};
        args.insert(args.end(), more.begin(), more.end());
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{.args = args});
        ASSERT_TRUE(sim->ready()) << sim->error();
    }

    // Runs the tool once to its end. The caller's arguments follow the subcommand and the device
    // is added last, so callers never name the pty themselves.
    ToolRun io(std::vector<std::string> more, const char* subcommand = "io")
    {
        std::vector<std::string> args{built("src/ctl/rxqctl"), subcommand};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--device", pty});
        const std::string errors = pty + ".err";
        ToolRun run;
        {
            // The inner block destroys the child before its error file is read and removed.
            Child child(args, errors);
            run.exitStatus = child.exitStatus(std::chrono::seconds(60));
            run.out = child.output();
        }
        std::ifstream in(errors);
        run.err.assign(std::istreambuf_iterator<char>(in), {});
        fs::remove(errors);
        return run;
    }

    std::unique_ptr<support::SimProcess> sim;
    std::string pty;
    std::string log;
};

TEST_F(IoAgainstRxqsim, DigitalIoOfThe6183)
{
    auto shown = io({"56"});
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_EQ(shown.out, "56H  inputs FE  outputs FF  (active low)\n");

    auto set = io({"56", "--set-outputs", "0x7E", "--json"});
    ASSERT_EQ(set.exitStatus, 0) << set.err;
    EXPECT_TRUE(matchesSchema(set.out, "io"));
    const auto j = nlohmann::json::parse(set.out);
    EXPECT_EQ(j["address"], "56");
    EXPECT_EQ(j["outputs"], "7E");
    // Active low means a clear bit is on: 7E is 0111 1110, so outputs 0 and 7 are on, and inputs
    // FE, 1111 1110, leave only input 0 on.
    EXPECT_EQ(j["outputsOn"], nlohmann::json::array({0, 7}));
    EXPECT_EQ(j["inputsOn"], nlohmann::json::array({0}));
    // The module keeps them: the next parameter read reports them.
    EXPECT_EQ(io({"56"}).out, "56H  inputs FE  outputs 7E  (active low)\n");
}

TEST_F(IoAgainstRxqsim, IoUnitsOfThe6184)
{
    auto before = io({"67", "--channel", "0"});
    ASSERT_EQ(before.exitStatus, 0) << before.err;
    EXPECT_EQ(before.out, "00(00)->3A 77 01 00 00 67 A5 EB --0/1\n"
                          "01(00)->3A 77 02 00 00 67 A5 A5 --1/1\n");
    auto on = io({"67", "--channel", "0", "--unit", "1", "--on", "--json"});
    ASSERT_EQ(on.exitStatus, 0) << on.err;
    EXPECT_TRUE(matchesSchema(on.out, "io"));
    const auto j = nlohmann::json::parse(on.out);
    // Switching on gives output 0, again active low. The unit showed 1/1 before, and its input
    // stays at 1. The id is the eight bytes of its line above without the spaces.
    EXPECT_EQ(j["units"][1]["output"], 0);
    EXPECT_EQ(j["units"][1]["input"], 1);
    EXPECT_EQ(j["units"][1]["id"], "3A7702000067A5A5");
}

TEST_F(IoAgainstRxqsim, Refusals)
{
    // Status 4 goes with arguments that do not fit the module, such as unit 5 on a channel with
    // one unit; status 1 goes with a module or channel that lacks the IO, or that does not answer.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"78"}, 1, "rxqctl: module 78H (model 6243) has no digital IO\n"},
        {{"67"}, 4, "rxqctl: a 6184: give --channel N\n"},
        {{"67", "--channel", "2"}, 1, "rxqctl: channel 2 has no IO units\n"},
        {{"67", "--channel", "1", "--unit", "5", "--off"}, 4, "rxqctl: channel 1 has 1 IO units\n"},
        {{"56", "--channel", "0"}, 4, "rxqctl: a 6183 has no IO units: leave out --channel\n"},
        {{"55"}, 1, "rxqctl: module 55H did not answer on the device "},
    };
    for (const Case& c : cases) {
        const auto run = io(c.args);
        EXPECT_EQ(run.exitStatus, c.status) << c.args[0];
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;  // the message, or its start
        EXPECT_EQ(run.out, "") << c.args[0];
    }
}

TEST_F(IoAgainstRxqsim, ItuUnitsOfTheMixedModule)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"89", "--channel", "1", "--unit", "8", "--set-outputs", "5A"}, 0, "89H channel 1 unit 08: outputs 5A\n"},
        {{"89", "--channel", "1", "--unit", "7", "--new-address", "12", "--offset", "-2"}, 0,
         "89H channel 1 unit 07: settings downloaded; reset the module for them to take effect\n"},
        {{"89", "--channel", "1", "--unit", "9", "--offset", "3"}, 1, ""},  // a 4773 has no offset
        {{"89", "--channel", "1", "--unit", "7"}, 4, ""},
    };
    // Index 4 is the unit number in each row, which tells the rows apart in a failure message; new
    // rows must keep that argument order.
    for (const Case& c : cases) {
        const auto run = io(c.args, "itu");
        EXPECT_EQ(run.exitStatus, c.status) << c.args[4] << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[4];
    }
    const auto json = io({"89", "--channel", "1", "--unit", "8", "--set-outputs", "5A", "--json"}, "itu");
    ASSERT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_TRUE(matchesSchema(json.out, "itu"));
    EXPECT_EQ(nlohmann::json::parse(json.out)["address"], "89");
}

TEST_F(IoAgainstRxqsim, ItuFramesGoOnlyToItuUnits)
{
    // The status is 1 in every row, so the table leaves it out. The third row uses a module that
    // does have ITU units, but on channel 1, which shows that the channel is checked as well as
    // the model.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"01", "--channel", "0", "--unit", "1", "--set-outputs", "7E"},
         "rxqctl: module 01H (model 5586) has no ITU units; nothing was sent\n"},
        {{"56", "--channel", "0", "--unit", "1", "--new-address", "3"},
         "rxqctl: module 56H (model 6183) has no ITU units; nothing was sent\n"},
        {{"89", "--channel", "0", "--unit", "1", "--set-outputs", "00"},
         "rxqctl: channel 0 of module 89H carries no ITU units; nothing was sent\n"},
        {{"89", "--channel", "1", "--unit", "7", "--new-address", "9"},
         "rxqctl: address 09 is taken by another unit of channel 1; nothing was sent\n"},
    };
    for (const Case& c : cases) {
        const auto run = io(c.args, "itu");
        EXPECT_EQ(run.exitStatus, 1) << c.args[0];
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // The module reads only: every frame began "$" or "*".
    EXPECT_EQ(leadsHeard().find_first_not_of("$*"), std::string::npos) << leadsHeard();
}

// rxqsim flips one bit in every other reply of a 6183. The frames carry no checksum, so a flip inside
// the data byte passes; any other flip in the reply of #AA0 or /AA v makes the run fail with one
// line and nothing printed as read or set.
class NoisyDigitalIo : public IoAgainstRxqsim {
protected:
    // Replaces the base SetUp without calling it, so the base's log path stays empty and
    // leadsHeard has no file to read here; newReplies reads this fixture's own log.
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("rxq-noisy-io-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The temporary stream closes at the end of the statement, so the scenario is complete on
        // disk before the simulator is started.
        std::ofstream(dir / "noisy.json") << R"({"seed": 5, "baud": 9600, "modules": [
            {"address": "0x56", "model": 6183, "dioInputs": "0xFE", "dioOutputs": "0xFF",
             "faults": {"corrupt": 0.5},
             "channels": [{"units": [{"family": "0x28"}]}, {"units": [{"family": "0x28"}]}]}]})";
        start((dir / "noisy.json").string(), {"--log", (dir / "traffic.jsonl").string()});
    }
    void TearDown() override
    {
        sim.reset();
        fs::remove_all(dir);
    }

    // Since the last call: the replies rxqsim sent, in the log's hex, each after the hex of the
    // lead of the frame it answered.
    std::vector<std::pair<std::string, std::string>> newReplies()
    {
        std::ifstream in(dir / "traffic.jsonl");
        std::vector<std::pair<std::string, std::string>> replies;
        std::string line;
        std::string frameLead;
        for (size_t n = 0; std::getline(in, line); ++n) {
            // Lines handed out by earlier calls are skipped: after a call that read 12 lines,
            // linesSeen is 12 and the next call starts at n = 12.
            if (n < linesSeen)
                continue;
            linesSeen = n + 1;
            const auto j = nlohmann::json::parse(line);
            const std::string hex = j["hex"];
            // A reply takes the lead of the last frame before it. That lead is forgotten between
            // calls, so call this only once a run has ended, not between a frame and its reply.
            if (j["dir"] == "rx")
                frameLead = hex.substr(0, 2);
            else
                replies.emplace_back(frameLead, hex);
        }
        return replies;
    }

    fs::path dir;
    size_t linesSeen = 0;
};

// A reply of the 6183's form "lead 5 6 byte CR", in the log's hex.
bool hitOutsideTheByte(const std::string& hex, const std::string& lead)
{
    // Five bytes as hex pairs with four spaces make 14 characters; the data byte is at 9 and 10
    // and is left unchecked. "21 35 36 7A 0D" is in form for lead "21". The size is tested first
    // because substr(12) throws on a string shorter than 12.
    return hex.size() != 14 || hex.substr(0, 8) != lead + " 35 36" || hex.substr(12) != "0D";
}

TEST_F(NoisyDigitalIo, NoReplyOutOfFormIsReportedAsReadOrSet)
{
    // Both counts must end above zero, otherwise the eight runs would have exercised only one side
    // of the rule.
    int runsHit = 0;
    int runsClean = 0;
    for (int i = 0; i < 8; ++i) {
        const auto run = io({"56", "--set-outputs", "7E"});
        bool hit = false;
        for (const auto& [frame, reply] : newReplies()) {
            if (frame == "2F")  // /56 v: "!"
                hit = hit || hitOutsideTheByte(reply, "21");
            if (frame == "23")  // #560: ">"
                hit = hit || hitOutsideTheByte(reply, "3E");
        }
        if (run.exitStatus == 0) {
            EXPECT_FALSE(hit) << "run " << i << " took a reply out of form: " << run.out;
            // The two positions agree when the first "outputs" is the one followed by 7E, the
            // value that was set.
            EXPECT_EQ(run.out.find("outputs 7E"), run.out.find("outputs")) << run.out;
            ++runsClean;
        } else {
            // No hit is demanded here, since a flip in the reply to some other frame can also end
            // a run.
            EXPECT_EQ(run.exitStatus, 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
        runsHit += hit;
    }
    EXPECT_GT(runsHit, 0);
    EXPECT_GT(runsClean, 0);
}

}  // namespace
}  // namespace rxq
