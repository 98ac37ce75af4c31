#pragma once
// The scenarios the benches run rxqsim on: the demo bus at another rate, or a generated bus of 64
// 5586 modules with `channels` channels of four sensors each.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

inline std::filesystem::path writeBenchScenario(const std::string& demo, int baud, int channelsOf64,
                                                const std::filesystem::path& path)
{
    nlohmann::json j;
    std::ifstream(demo) >> j;
    j["baud"] = baud;
    if (channelsOf64 > 0) {
        nlohmann::json channel = {{"units", nlohmann::json::array()}};
        for (int u = 0; u < 4; ++u)
            channel["units"].push_back({{"family", "0x28"}, {"temperature", 20.0 + u}});
        const nlohmann::json channels(static_cast<size_t>(channelsOf64), channel);
        nlohmann::json modules = nlohmann::json::array();
        for (int a = 1; a <= 64; ++a) {
            char address[8];
            std::snprintf(address, sizeof address, "0x%02X", a);
            modules.push_back({{"address", address}, {"model", 5586}, {"type", "0x80"}, {"channels", channels}});
        }
        j["modules"] = modules;
    }
    std::ofstream(path) << j.dump();
    return path;
}
