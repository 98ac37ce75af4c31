// rxqctl's traffic log and CSV table against a running rxqsim: the log holds exactly the frames
// the simulator heard and the replies it sent, and the CSV the same rows as --json.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using rxq::built;
using rxq::Child;

// Compares what rxqctl records about a bus with what rxqsim records about the same traffic. The
// tests run rxqctl to its end, read its tab-separated traffic log or its CSV file, and hold that
// against the simulator's JSON log or rxqctl's own --json output. The fixture gives each test a
// new simulator of the demo scenario, reachable over a pty and a TCP gateway, with its log in a
// scratch folder. The simulator's log covers its whole run, so a test that compares frames must
// log each rxqctl run it makes.
std::vector<std::string> linesOf(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits at each separator and keeps empty fields, so that a log line can be checked for its full
// count of fields. An empty line gives no fields.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    // getline reports no field after a closing separator, so the empty last one is added here:
    // "a\t" gives "a" and "".
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
std::vector<std::vector<std::string>> parseCsv(const std::string& text)
{
    // One row is open from the start, so fields can be appended without a check for the first row.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: the text "a""b" in its outer quotes
            // gives a"b. The index moves past the second quote so that it does not close the
            // field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {  // rxqctl's CSV lines end in LF
            rows.back().push_back(field);
            field.clear();
            // Each line end opens the next row at once, so the text's last LF leaves an empty row
            // behind. The pop after the loop drops it, which means the text has to end in LF for
            // its last record to be kept.
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    rows.pop_back();  // after the last CRLF
    return rows;
}

// One simulator per test with both links open, so a test can pick the pty or the gateway without
// another launch.
class CtlAgainstRxqsim : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("rxq-ctl-log-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* source = std::getenv("RXQ_SOURCE_DIR");
        // TCP port 0 lets the system choose a free port; tests ask the simulator for the real one
        // with port("tcp").
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", (fs::path(source ? source : ".") / "sim" / "scenarios" / "demo.json").string(), "--pty",
                     (dir / "com1").string(), "--tcp", "127.0.0.1:0", "--log", (dir / "sim.jsonl").string()}});
        ASSERT_TRUE(sim->ready()) << sim->error();
    }
    void TearDown() override
    {
        // The simulator goes first, because its pty link and its log lie in the folder removed
        // next.
        sim.reset();
        fs::remove_all(dir);
    }

    // Waits for rxqctl to end, so its log and CSV files can be read as soon as this returns.
    int ctl(std::vector<std::string> args, std::string* out = nullptr)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl").string());
        Child child(args);
        const int status = child.exitStatus(std::chrono::seconds(120));
        if (out)
            *out = child.output();
        return status;
    }

    // The simulator's log lines of one direction, as hex, once it holds at least `count` of them.
    std::vector<std::string> simFrames(const char* direction, size_t count)
    {
        std::vector<std::string> frames;
        // The simulator writes its log in its own process, so the last lines may come after rxqctl
        // has ended. The wait is about 2 s at most (100 tries, 20 ms apart); after that the
        // shorter list is returned and the caller's comparison fails.
        for (int tries = 0; tries < 100; ++tries) {
            // Each try reads the whole log again, so frames of the try before must go.
            frames.clear();
            for (const std::string& line : linesOf(dir / "sim.jsonl")) {
                const auto entry = nlohmann::json::parse(line);
                if (entry["dir"] == direction)
                    frames.push_back(entry["hex"]);
            }
            // The count is a minimum: surplus frames are returned too, and so show up as a
            // difference in the caller.
            if (frames.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return frames;
    }

    fs::path dir;
    std::unique_ptr<support::SimProcess> sim;
};

TEST_F(CtlAgainstRxqsim, TrafficLogHoldsTheFramesTheSimulatorSaw)
{
    const std::string log = (dir / "bus.log").string();
    const std::string device = (dir / "com1").string();
    // Both runs write to one log, and the comparison below needs the frames of both, so the second
    // run has to append.
    ASSERT_EQ(ctl({"send", "--device", device, "$01M", "--traffic-log", log}), 0);
    ASSERT_EQ(ctl({"search", "--device", device, "--last", "12", "--traffic-log", log}), 0);

    std::vector<std::string> sent, received;
    for (const std::string& line : linesOf(log)) {
        const auto fields = split(line, '\t');
        // Of the seven fields the test uses 1 (direction), 2 (link name) and 5 (the bytes in hex).
        ASSERT_EQ(fields.size(), 7u) << line;
        EXPECT_EQ(fields[2], device);
        if (fields[1] == "tx" && fields[5] != "41 42 43")  // the echo probe is no frame to a module
            sent.push_back(fields[5]);
        else if (fields[1] == "rx" && !fields[5].empty())
            received.push_back(fields[5]);
    }
    // One send, two silent transmissions per silent address of 00..12, the modules' reads.
    ASSERT_GT(sent.size(), 1u + 2 * 17);
    // The directions cross over: what rxqctl sends is "rx" to the simulator, and the other way
    // round. The comparison covers order and bytes, not just the count.
    EXPECT_EQ(sent, simFrames("rx", sent.size()));
    EXPECT_EQ(received, simFrames("tx", received.size()));
}

TEST_F(CtlAgainstRxqsim, TrafficLogNamesTheGatewayAndAnUnwritableLogStopsAtStart)
{
    const std::string log = (dir / "gateway.log").string();
    const std::string gateway = "127.0.0.1:" + std::to_string(sim->port("tcp"));
    ASSERT_EQ(ctl({"info", "45", "--gateway", gateway, "--traffic-log", log}), 0);
    const auto lines = linesOf(log);
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> sent;
    for (const std::string& line : lines) {
        const auto fields = split(line, '\t');
        ASSERT_EQ(fields.size(), 7u) << line;
        EXPECT_EQ(fields[2], gateway);
        if (fields[1] == "tx")
            sent.push_back(fields[5]);
    }
    EXPECT_EQ(sent.front().substr(0, 5), "24 34");  // $45...
    EXPECT_EQ(sent, simFrames("rx", sent.size()));

    // The folder "no" does not exist, so the log cannot be created.
    EXPECT_EQ(ctl({"info", "45", "--gateway", gateway, "--traffic-log", (dir / "no" / "such.log").string()}), 2);
    // A count of 0 reads the log once without waiting.
    EXPECT_EQ(simFrames("rx", 0).size(), sent.size());  // nothing was sent without the log
}

TEST_F(CtlAgainstRxqsim, CsvHoldsTheRowsOfJsonAndAFailedSearchKeepsTheOldFile)
{
    const std::string csvPath = (dir / "bus.csv").string();
    std::string out;
    // Both outputs come from one search, so their rows can be compared one to one. The --last
    // value is hexadecimal and takes in 45H, the highest module of the scenario.
    ASSERT_EQ(ctl({"search", "--device", (dir / "com1").string(), "--last", "45", "--json", "--csv", csvPath}, &out), 0);
    const auto json = nlohmann::json::parse(out)["modules"];
    std::ifstream in(csvPath);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.find('\r'), std::string::npos) << "one line end, LF, as the watch's CSV";
    const auto rows = parseCsv(text);
    ASSERT_EQ(rows.size(), json.size() + 1);
    ASSERT_EQ(json.size(), 5u);  // 01, 12, 23, 34 (storage), 45 (storage with humidity)
    const auto& header = rows[0];
    // Finds a cell by its header name, so the test does not depend on column order. A missing
    // column gives a text that names it in the failure message.
    auto column = [&](const std::vector<std::string>& row, const std::string& name) {
        const auto at = std::find(header.begin(), header.end(), name);
        return at == header.end() ? std::string("(no column ") + name + ")" : row[static_cast<size_t>(at - header.begin())];
    };
    for (size_t i = 0; i < json.size(); ++i) {
        const auto& m = json[i];
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), header.size());
        EXPECT_EQ(column(row, "address"), m["addressText"]);
        EXPECT_EQ(column(row, "name"), m["name"]);
        EXPECT_EQ(column(row, "model"), std::to_string(m["modelCode"].get<int>()));
        // The CSV holds the type code as hex text and the JSON holds it as a number.
        EXPECT_EQ(std::stoi(column(row, "type"), nullptr, 16), m["typeCode"]);
        EXPECT_EQ(column(row, "firmware"), m["firmware"]);
        EXPECT_EQ(column(row, "baud"), "9600");
        EXPECT_EQ(column(row, "sensors"), std::to_string(m["sensorTotal"].get<int>()));
        for (int ch = 0; ch < 8; ++ch)
            EXPECT_EQ(column(row, "ch" + std::to_string(ch)), std::to_string(m["channelSensorCount"][ch].get<int>()));
        // Only storage modules carry alarms in the JSON; for the others the alarm cells must be
        // empty, not 0.
        const bool storage = m.contains("alarms");
        EXPECT_EQ(column(row, "high temp"), storage ? std::to_string(m["alarms"]["highTemp"].get<int>()) : "");
        EXPECT_EQ(column(row, "low temp"), storage ? std::to_string(m["alarms"]["lowTemp"].get<int>()) : "");
        const bool humidity = storage && m["alarms"].contains("highHum");
        EXPECT_EQ(column(row, "high hum"), humidity ? std::to_string(m["alarms"]["highHum"].get<int>()) : "");
    }
    // Each storage module shows its own alarm values, not the last one read.
    EXPECT_EQ(column(rows[4], "high temp"), "45");
    // Row 0 is the header, so rows 4 and 5 are the modules at 34H and 45H.
    EXPECT_EQ(column(rows[5], "high temp"), "35");

    // Address 00 alone: nothing found, and the earlier file stays as it was.
    EXPECT_EQ(ctl({"search", "--device", (dir / "com1").string(), "--last", "0", "--csv", csvPath}), 1);
    std::ifstream again(csvPath);
    EXPECT_EQ(parseCsv(std::string(std::istreambuf_iterator<char>(again), {})), rows);
}

TEST_F(CtlAgainstRxqsim, QuickSearchListsWhatTheFullSearchLists)
{
    const std::string gateway = "127.0.0.1:" + std::to_string(sim->port("tcp"));
    for (const std::vector<std::string>& link : {std::vector<std::string>{"--device", (dir / "com1").string()},
                                                 std::vector<std::string>{"--gateway", gateway}}) {
        // Index 0 holds the full search's table and index 1 the quick one's.
        std::string tables[2];
        for (int quick = 0; quick < 2; ++quick) {
            std::vector<std::string> args{"search", "--last", "12", link[0], link[1]};
            if (quick)
                args.push_back("--quick");
            ASSERT_EQ(ctl(args, &tables[quick]), 0) << link[0];
        }
        EXPECT_EQ(tables[1], tables[0]) << link[0];
        // Equality alone would also hold for two tables without modules, so one known row is
        // looked for.
        EXPECT_NE(tables[1].find(" 01H  RXQ5586 "), std::string::npos) << tables[1];
    }
}

}  // namespace
