// rxqctl's module read against rxqsim when one module's channel-count replies ($AA6) are noisy:
// the counts decide every later reply's length, so a flipped bit there must never be taken.
#include <nlohmann/json.hpp>

#include "watch_rig.h"

namespace rxq::watchtest {
namespace {

constexpr size_t kUnitsOf01 = 10;  // module 01 of the demo bus, all channels

// The comma-separated fields of a CSV row; a quoted text holds no comma here.
std::vector<std::string> fieldsOf(const std::string& row)
{
    std::vector<std::string> fields(1);
    for (char c : row)
        if (c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    return fields;
}

// Half of module 01's $AA6 replies with one bit flipped; the seed decides which, so a run repeats.
template <int Seed>
class NoisyCounts : public WatchRig {
protected:
    std::string scenario() override
    {
        std::ifstream in(support::scenarioPath("demo"));
        auto s = nlohmann::json::parse(in);
        for (auto& m : s["modules"])
            if (m["address"] == "0x01")
                m["faults"] = {{"corrupt", 0.5}, {"only", "$AA6"}};
        s["seed"] = Seed;
        const fs::path file = dir / "noisy-counts.json";
        std::ofstream(file) << s.dump();
        return file.string();
    }

    // A watch of module 01 (`address` lists it, or "all" finds it) stores its every unit in each pass
    // and meets no malformed reply.
    void expectModule01Watched(const char* address)
    {
        const fs::path errors = dir / "stderr";
        Child watch(ctl({"watch", "--address", address, "--channel", "all", "--count", "3", "--period", "0.1", "--csv", "-"}),
                    errors);
        const int code = watch.exitStatus(std::chrono::seconds(90));
        const std::string said = fileText(errors);
        ASSERT_EQ(code, 0) << said;
        size_t rows = 0;
        for (const std::string& row : linesOf(watch.output())) {
            const std::vector<std::string> fields = fieldsOf(row);
            if (fields.size() < 14 || fields[1] != "01")
                continue;
            ++rows;
            EXPECT_NE(fields[2], "8") << row;  // each unit under its own channel, all channels read
            EXPECT_EQ(fields[13], "0") << row;  // not failed
        }
        EXPECT_EQ(rows, 3 * kUnitsOf01) << watch.output();
        EXPECT_EQ(said.find("malformed"), std::string::npos) << said;
    }
};
using ValuesUnderNoisyCounts = NoisyCounts<1>;
using WatchUnderNoisyCounts = NoisyCounts<8>;

// Under this seed the first three reads each meet a corrupted count reply at their first $AA6.
TEST_F(ValuesUnderNoisyCounts, EveryUnitIsListedOrTheModuleCountsAsNotAnswering)
{
    const fs::path errors = dir / "stderr";
    size_t listed = 0;
    for (int run = 0; run < 4; ++run) {
        Child values(ctl({"values", "01", "--channel", "all", "--json"}), errors);
        const int code = values.exitStatus(std::chrono::seconds(60));
        const std::string said = fileText(errors);
        if (code == 0) {
            const auto json = nlohmann::json::parse(values.output());
            EXPECT_EQ(json["units"].size(), kUnitsOf01) << json.dump();
            ++listed;
        } else {
            EXPECT_EQ(code, 1) << said;
            EXPECT_EQ(said, "rxqctl: module 01H gave no two agreeing replies in form to the $016 read in 3 tries\n");
        }
    }
    EXPECT_GE(listed, 1u);
}

TEST_F(WatchUnderNoisyCounts, AListedModuleIsReadInForm) { expectModule01Watched("01"); }

// The search's own reads take replies as they come: the watch reads each module found again.
TEST_F(WatchUnderNoisyCounts, AModuleTheSearchFoundIsReadAgainInForm) { expectModule01Watched("all"); }

}  // namespace
}  // namespace rxq::watchtest
