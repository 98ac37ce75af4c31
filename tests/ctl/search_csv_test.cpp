/*
 * Checks the CSV written from a search: the quoting of a field, the rows built from a module
 * table, and the writing of the file. The first two work on strings in memory, while the last uses
 * a directory of its own, so that whatever is left beside the output can be counted.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ctl/search_csv.h"

namespace rxq::ctl {
namespace {

TEST(Csv, FieldsAreQuotedOnlyWhenTheyNeedIt)
{
    // A comma, a quote or a line break brings on the quotes, and a quote inside is doubled: say
    // "hi" becomes "say ""hi""". Spaces alone do not, so lists such as 1 0 0 0 stay bare.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"RXQ5586", "RXQ5586"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"1 0 0 0", "1 0 0 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    // The empty last field still gets its comma, so rows keep the same number of columns.
    EXPECT_EQ(csvRow({"a", "b,c", ""}), "a,\"b,c\",\n");
}

TEST(Csv, RowsCarryTheAlarmValuesOnlyOfStorageModels)
{
    auto table = std::make_unique<ModuleTable>();
    table->moduleCount = 2;
    ModuleRecord& plain = table->slots[0];
    plain.address = 0x1F;
    // Seven bytes are the six characters and their terminating zero. RXQ5786 below fills all seven
    // itself and copies no terminator.
    std::memcpy(plain.moduleName.data(), "RX,\"Q\"", 7);
    plain.modelCode = 5584;
    plain.typeCode = 0x82;
    plain.channelMask = 0x01;
    plain.channelSensorCount[0] = 2;
    plain.sensorTotal = 2;
    ModuleRecord& storage = table->slots[1];
    storage.address = 0x45;
    std::memcpy(storage.moduleName.data(), "RXQ5786", 7);
    storage.modelCode = 5786;
    storage.typeCode = 0x83;
    plain.alarms.highTempLimit = 99;  // whatever a plain module's slot holds is not shown
    // The row does not follow the order of this initialiser: the four-value list comes fourth in
    // the CSV, ahead of 85, 15 and 3.
    storage.alarms = {35, 2, 1, 85, 15, 3, {255, 15, 0, 0}, {1, 1}};

    std::istringstream csv(searchCsv(*table, 9600));
    std::string header, first, second, rest;
    std::getline(csv, header);
    std::getline(csv, first);
    std::getline(csv, second);
    EXPECT_FALSE(std::getline(csv, rest));
    EXPECT_EQ(header.substr(0, 39), "address,name,model,type,format,firmware");
    // The plain module's eight alarm columns are left empty, not dropped, so both rows line up
    // under one header.
    EXPECT_EQ(first, "1FH,\"RX,\"\"Q\"\"\",5584,82,00,,9600,80,normal,01,2,2,0,0,0,0,0,0,0,0,,,,,,,,");
    EXPECT_EQ(second, "45H,RXQ5786,5786,83,00,,9600,80,normal,00,0,0,0,0,0,0,0,0,0,0,35,2,1,255 15 0 0,85,15,3,1 1");
}

TEST(Csv, WritingReplacesTheFileWholeAndLeavesNothingBehind)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("rxq-csv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "bus.csv").string();
    // The old text is longer on purpose: overwriting it in place without truncation would leave
    // its tail behind the new contents.
    std::ofstream(path) << "old contents that are longer than the new\n";
    std::string error;
    ASSERT_TRUE(writeTextOutput(path, "a,b\r\n", error)) << error;
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,b\r\n");
    // One entry in the directory means the output itself and no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A missing directory is not created; the write fails and the error says so.
    EXPECT_FALSE(writeTextOutput((dir / "missing" / "bus.csv").string(), "x", error));
    EXPECT_NE(error.find("cannot write "), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq::ctl
