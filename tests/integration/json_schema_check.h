/*
 * Passes one rxqctl output through a temporary file to a Python validator and turns its exit
 * status into a gtest result, so a failure shows both the validator's message and the output.
 */
#pragma once
// An rxqctl --json output checked against the schema the package ships for it
// (packaging/schemas/rxqctl-SUBCOMMAND.schema.json), by python3-jsonschema.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child_process.h"

namespace rxq {

inline ::testing::AssertionResult matchesSchema(const std::string& output, const std::string& subcommand)
{
    namespace fs = std::filesystem;
    const char* source = std::getenv("RXQ_SOURCE_DIR");
    if (!source)
        return ::testing::AssertionFailure() << "RXQ_SOURCE_DIR is not set";
    // Process id and subcommand in the name keep test processes running side by side apart.
    const fs::path file = fs::temp_directory_path() / ("rxq-json-" + std::to_string(::getpid()) + "-" + subcommand);
    const fs::path errors = file.string() + ".err";
    std::ofstream(file) << output;
    Child check({"/usr/bin/python3", std::string(source) + "/tests/packaging/validate_json.py",
                 std::string(source) + "/packaging/schemas/rxqctl-" + subcommand + ".schema.json", file.string()},
                errors.string());
    // The wait comes first: the validator's message is complete, and both files can go, only once
    // it has ended.
    const int status = check.exitStatus(std::chrono::seconds(60));
    std::ifstream in(errors);
    const std::string said(std::istreambuf_iterator<char>(in), {});
    fs::remove(file);
    fs::remove(errors);
    if (status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rxqctl " << subcommand << " --json against its schema: " << said << "\n"
                                         << output;
}

}  // namespace rxq
