// rxqctl's module read against rxqsim when one module's channel-count replies ($AA6) are noisy:
// the counts decide every later reply's length, so a flipped bit there must never be taken.
#include <nlohmann/json.hpp>

#include "watch_rig.h"

namespace rxq::watchtest {
namespace {

constexpr size_t kUnitsOf01 = 10;  // module 01 of the demo bus, all channels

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

TEST_F(WatchUnderNoisyCounts, TheWatchReadsEveryUnitAndNoMalformedReply)
{
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01", "--channel", "all", "--count", "3", "--period", "0.1", "--csv", "-"}),
                errors);
    ASSERT_EQ(watch.exitStatus(std::chrono::seconds(60)), 0) << fileText(errors);
    const auto rows = linesOf(watch.output());
    ASSERT_EQ(rows.size(), 1 + 3 * kUnitsOf01) << watch.output();
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].find(",01,8,"), rows[i].find(',')) << rows[i];  // module 01, all channels
    const std::string said = fileText(errors);
    EXPECT_NE(said.find("3 full passes, 30 readings, 0 failed"), std::string::npos) << said;
    EXPECT_EQ(said.find("malformed"), std::string::npos) << said;
}

}  // namespace
}  // namespace rxq::watchtest
