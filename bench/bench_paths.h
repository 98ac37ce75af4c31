#pragma once
// Where a bench finds rxqsim and its scenario: the command line (PROGRAM [SCENARIO]), else the
// build tree beside the bench and the demo scenario of the source tree.
#include <cstdlib>
#include <filesystem>
#include <string>

struct BenchPaths {
    std::string program;
    std::string scenario;
};

inline BenchPaths benchPaths(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path self = fs::absolute(argv[0]).parent_path();
    const char* source = std::getenv("RXQ_SOURCE_DIR");
    const fs::path sourceDir = source ? fs::path(source) : fs::path(__FILE__).parent_path().parent_path();
    return {argc > 1 ? argv[1] : (self.parent_path() / "sim" / "app" / "rxqsim").string(),
            argc > 2 ? argv[2] : (sourceDir / "sim" / "scenarios" / "demo.json").string()};
}
