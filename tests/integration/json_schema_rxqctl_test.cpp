// rxqctl's --json outputs against the schemas the package ships, those not checked beside their
// subcommand's other tests: info, send, export and the watch's passes. Every output carries a
// module's address as its two hex digits.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "json_schema_check.h"
#include "support/sim_far_end.h"
#include "support/sim_process.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

// The documents of an output holding one or several.
std::vector<nlohmann::json> documents(const std::string& text)
{
    std::vector<nlohmann::json> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\n}\n", at);
        if (end == std::string::npos)
            break;
        out.push_back(nlohmann::json::parse(text.substr(at, end + 2 - at)));
        at = end + 3;
    }
    return out;
}

TEST(JsonSchemas, InfoSendExportAndTheWatchsPasses)
{
    if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
        GTEST_SKIP() << "rxqsim or rxqctl is not built";
    const fs::path dir = fs::temp_directory_path() / ("rxq-schemas-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string pty = (dir / "com1").string();
    support::SimProcess sim(support::SimProcess::Launch{.args = {"-s", support::scenarioPath("demo"), "--pty", pty}});
    ASSERT_TRUE(sim.ready()) << sim.error();
    const std::string ctl = built("src/ctl/rxqctl");
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), ctl);
        args.insert(args.end(), {"--device", pty});
        Child c(args);
        EXPECT_EQ(c.exitStatus(std::chrono::seconds(60)), 0) << args[1];
        return c.output();
    };

    const std::string info = run({"info", "45", "--json"});
    EXPECT_TRUE(matchesSchema(info, "info"));
    EXPECT_EQ(nlohmann::json::parse(info)["address"], "45");

    const std::string send = run({"send", "$01M", "--json"});
    EXPECT_TRUE(matchesSchema(send, "send"));
    const auto sent = nlohmann::json::parse(send);
    EXPECT_EQ(sent["command"], "$01M");
    EXPECT_EQ(sent["reply"], "!01RXQ5586\\r");
    EXPECT_EQ(sent["replyBytes"].size(), 11u);
    EXPECT_EQ(sent["result"], 11);

    const std::string exported = run({"export", "01", "--dir", dir.string(), "--json"});
    EXPECT_TRUE(matchesSchema(exported, "export"));
    EXPECT_EQ(nlohmann::json::parse(exported)["address"], "01");

    // A document per module and pass, each with its pass number and time.
    const std::string watched = run({"watch", "--address", "01,56", "--period", "0.3", "--count", "2", "--json"});
    EXPECT_TRUE(matchesSchema(watched, "watch"));
    std::vector<std::pair<std::string, int>> seen;
    for (const nlohmann::json& d : documents(watched))
        seen.emplace_back(d["address"].get<std::string>(), d["pass"].get<int>());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"01", 1}, {"56", 1}, {"01", 2}, {"56", 2}})) << watched;
    fs::remove_all(dir);
}

// The schemas catch what they are for: an address as a number, a key of the old style.
TEST(JsonSchemas, RefuseTheFormsOfOldOutputs)
{
    EXPECT_FALSE(matchesSchema(R"({"address": 1, "path": "/tmp/x"})", "export"));
    EXPECT_FALSE(matchesSchema(R"({"address": "01", "channel": 0, "notes": [], "units": [{"index": 0, "number": null,
        "id": "281101000001A5EB", "crc_ok": true, "kind": "28", "family": "28", "line": "x"}]})", "ids"));
    EXPECT_TRUE(matchesSchema(R"({"address": "01", "channel": 0, "notes": [], "units": [{"index": 0, "number": null,
        "id": "281101000001A5EB", "crcOk": true, "kind": "28", "family": "28", "line": "x"}]})", "ids"));
}

}  // namespace
}  // namespace rxq
