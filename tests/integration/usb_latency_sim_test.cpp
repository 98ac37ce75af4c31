// Behind a USB converter's latency timer (rxqsim --usb-latency 16: received bytes handed over in
// 16 ms chunks), the end rule, the prescribed waits, the quick search and the watch find and read
// exactly what they find and read on a line without one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using rxq::built;
using rxq::Child;

class BehindTheLatencyTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        dir = fs::temp_directory_path() / ("rxq-usb-latency-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const char* source = std::getenv("RXQ_SOURCE_DIR");
        const std::string scenario = (fs::path(source ? source : ".") / "sim" / "scenarios" / "demo.json").string();
        direct = std::make_unique<support::SimProcess>(
            support::SimProcess::Launch{.args = {"-s", scenario, "--pty", (dir / "direct").string()}});
        chunked = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", scenario, "--pty", (dir / "usb").string(), "--usb-latency", "16"}});
        ASSERT_TRUE(direct->ready()) << direct->error();
        ASSERT_TRUE(chunked->ready()) << chunked->error();
    }
    void TearDown() override
    {
        direct.reset();
        chunked.reset();
        fs::remove_all(dir);
    }

    // rxqctl's standard output on one of the two lines; the exit status must be 0.
    std::string ctl(const char* line, std::vector<std::string> args)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl").string());
        args.push_back("--device");
        args.push_back((dir / line).string());
        Child child(args);
        EXPECT_EQ(child.exitStatus(std::chrono::seconds(120)), 0) << line << " " << args[1];
        return child.output();
    }
    static nlohmann::json modules(const std::string& json) { return nlohmann::json::parse(json).at("modules"); }

    fs::path dir;
    std::unique_ptr<support::SimProcess> direct;
    std::unique_ptr<support::SimProcess> chunked;
};

TEST_F(BehindTheLatencyTimer, SearchesFindTheSameModules)
{
    const std::vector<std::vector<std::string>> searches = {
        {"search", "--last", "12", "--json"},                         // the end rule
        {"search", "--last", "12", "--json", "--prescribed-timing"},  // every wait out
    };
    for (const auto& search : searches) {
        const nlohmann::json found = modules(ctl("usb", search));
        EXPECT_EQ(found, modules(ctl("direct", search))) << search.back();
        EXPECT_EQ(found.size(), 2u) << search.back();
    }
    // The quick search's short waits leave room for the latency timer's chunks; they cannot leave
    // room for a loaded machine that stalls the simulator longer, which misses a module as a slow
    // one is missed (by design). One such miss is looked at again before it counts.
    const std::vector<std::string> quick{"search", "--quick", "--last", "45", "--json"};
    const nlohmann::json full = modules(ctl("direct", {"search", "--last", "45", "--json"}));
    ASSERT_EQ(full.size(), 5u);
    nlohmann::json behind = modules(ctl("usb", quick));
    if (behind != full)
        behind = modules(ctl("usb", quick));
    EXPECT_EQ(behind, full);
}

// The watch's rows without what changes from one read to the next (time, the values themselves).
std::vector<std::string> rowKeys(const std::string& csv)
{
    std::vector<std::string> keys;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream row(line);
        // time,address,channel,index,id,kind,"text",...,failed,raw,pass,complete: the text is the
        // only quoted field and holds no comma in the demo.
        while (std::getline(row, field, ','))
            fields.push_back(field);
        if (fields.size() < 17)
            continue;
        const size_t n = fields.size();
        keys.push_back(fields[1] + "," + fields[2] + "," + fields[3] + "," + fields[4] + "," + fields[5] + " failed " +
                       fields[n - 4] + " pass " + fields[n - 2] + " complete " + fields[n - 1]);
    }
    return keys;
}

TEST_F(BehindTheLatencyTimer, TheWatchReadsEveryUnitOfEveryPass)
{
    const std::vector<std::string> watch{"watch", "--address", "01,12", "--count", "2", "--period", "0.5", "--csv", "-"};
    const auto behind = rowKeys(ctl("usb", watch));
    EXPECT_EQ(behind, rowKeys(ctl("direct", watch)));
    EXPECT_EQ(behind.size(), 2u * 6);  // the channel-0 units of 01 (four) and 12 (two), in each pass
    for (const std::string& key : behind)
        EXPECT_NE(key.find(" failed 0 "), std::string::npos) << key;
}

}  // namespace
