// The backup document: its JSON both ways and the refusals of a file, the diff of two backups and
// the restore plan.
#include <gtest/gtest.h>

#include <span>

#include "backup/backup_diff.h"
#include "backup/backup_json.h"
#include "backup/restore_plan.h"
#include "sensordata/onewire_crc.h"

namespace rxq::backup {
namespace {

// Builds a ROM ID whose last byte is the CRC of the seven before it, so it passes the ID check of
// the parser. romId(0x28, 1) is 28 01 11 22 33 44 55 and its CRC. The same family and serial give
// the same ID again, which lets a test name a sensor by its serial alone.
UnitId romId(uint8_t family, uint8_t serial)
{
    UnitId id{family, serial, 0x11, 0x22, 0x33, 0x44, 0x55, 0};
    id[7] = onewireCrc8(std::span<const uint8_t>(id.data(), 7));
    return id;
}

// The fields are filled by position, with the CRC verdict set to true by hand rather than
// computed; a test that damages the ID has to change the verdict too.
UnitBackup sensor(uint8_t serial, std::optional<int> number)
{
    return {romId(0x28, serial), true, 0x28, number};
}

// An answering module with fixed identity and configuration, so two modules built here differ only
// in address and channels until a test changes a field. The format code is not set and keeps its
// default.
ModuleBackup module(int address, std::vector<ChannelBackup> channels)
{
    ModuleBackup m;
    m.address = address;
    m.answered = true;
    m.baud = 9600;
    m.typeCode = 0x80;
    m.name = "RXQ5586";
    m.modelCode = 5586;
    m.firmware = "V2.10";
    m.workMode = "search";
    m.channelMask = 0xFF;
    m.channels = std::move(channels);
    return m;
}

// The time is a constant, so that two documents built from the same modules come out identical.
BusBackup bus(std::vector<ModuleBackup> modules)
{
    BusBackup b;
    b.time = "2027-01-04T03:45:00Z";
    b.bus = {"/dev/ttyS0", 9600, "rs232"};
    b.modules = std::move(modules);
    return b;
}

// The tests index into this by position. Module 0 is 01H, with sensors 1, 2 and 3 on channel 0
// numbered 0, 1 and 2, and sensor 4 on channel 1 numbered 7. Module 1 is 12H, which did not
// answer. Module 2 is 78H, whose one unit carries no CRC verdict. Adding or reordering entries
// shifts the paths and places expected below.
BusBackup sample()
{
    ModuleBackup itu = module(0x78, {{0, {{UnitId{1, 0x51, 3, 0, 0, 0, 0, 0}, std::nullopt, 1, 4}}, {}}});
    itu.name = "RXQ6243";
    itu.modelCode = 6243;
    return bus({module(0x01, {{0, {sensor(1, 0), sensor(2, 1), sensor(3, 2)}, {}}, {1, {sensor(4, 7)}, {}}}),
                silentModule(0x12, "did not answer"), itu});
}

TEST(BackupJson, RoundTripKeepsEverything)
{
    const BusBackup b = sample();
    const auto parsed = parseBackup(backupJson(b).dump());
    // The text after << is evaluated only when the assertion fails, so asking the variant for its
    // ParseError does not throw after a good parse.
    ASSERT_TRUE(std::holds_alternative<BusBackup>(parsed)) << std::get<ParseError>(parsed).line;
    const BusBackup& back = std::get<BusBackup>(parsed);
    // Comparing the JSON of both sides covers the fields that are written out; the diff and the
    // lookup by address then check the parsed object itself.
    EXPECT_EQ(backupJson(back), backupJson(b));
    EXPECT_TRUE(diffBackups(b, back).equal());
    EXPECT_EQ(back.module(0x12)->problem, "did not answer");
}

// Each change to a good document, and the start of the one line that refuses it.
TEST(BackupJson, TamperedFilesAreRefusedWithTheirPlace)
{
    using nlohmann::json;
    const json good = backupJson(sample());
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        std::string line;
    } cases[] = {
        {"newer schema", [](json& j) { j["schema"] = 2; }, "written with backup schema 2, newer than this program reads (schema 1); nothing was done"},
        {"no format", [](json& j) { j.erase("format"); }, "the document: not a bus backup"},
        {"number above 64", [](json& j) { j["modules"][0]["channels"][0]["units"][1]["number"] = 65; },
         "modules[0].channels[0].units[1].number: 65 is out of range 0..64"},
        {"address as a number", [](json& j) { j["modules"][0]["address"] = 1; }, "modules[0].address: expected a text"},
        {"address not hex", [](json& j) { j["modules"][0]["address"] = "1G"; }, "modules[0].address: expected two upper-case hex digits"},
        {"fractional code", [](json& j) { j["modules"][0]["typeCode"] = 1.5; }, "modules[0].typeCode: expected a whole number"},
        {"no module rate", [](json& j) { j["modules"][0]["baud"] = 1200; }, "modules[0].baud: 1200 is no module rate"},
        {"duplicate sensor", [](json& j) { j["modules"][0]["channels"][1]["units"][0]["id"] = j["modules"][0]["channels"][0]["units"][0]["id"]; },
         "modules[0]: sensor "},
        {"duplicate module", [](json& j) { j["modules"][1]["address"] = "01"; }, "modules[1].address: module 01H is there twice"},
        {"changed ID digit", [](json& j) { std::string id = j["modules"][0]["channels"][0]["units"][0]["id"]; id[4] = id[4] == '0' ? '1' : '0'; j["modules"][0]["channels"][0]["units"][0]["id"] = id; },
         "modules[0].channels[0].units[0].id: "},
        {"lower-case ID", [](json& j) { j["modules"][2]["channels"][0]["units"][0]["id"] = "01510300000000aa"; },
         "modules[2].channels[0].units[0].id: expected 16 upper-case hex digits"},
        {"channel 8", [](json& j) { j["modules"][0]["channels"][1]["channel"] = 8; }, "modules[0].channels[1].channel: 8 is out of range 0..7"},
        {"channel twice", [](json& j) { j["modules"][0]["channels"][1]["channel"] = 0; }, "modules[0].channels[1].channel: channel 0 is there twice"},
        {"65 units", [](json& j) { auto& u = j["modules"][0]["channels"][0]["units"]; while (u.size() < 65) u.push_back(u[0]); },
         "modules[0].channels[0].units: more than 64 entries"},
        {"missing field", [](json& j) { j["modules"][0].erase("firmware"); }, "modules[0]: \"firmware\" is missing"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so that one change cannot cause the refusal expected
        // of the next.
        json j = good;
        c.change(j);
        const auto parsed = parseBackup(j.dump());
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << c.what;
        // Only the start of the line is compared, cut to the length of the expected text.
        // "modules[0]: sensor " therefore matches without spelling out the ID that follows.
        EXPECT_EQ(std::get<ParseError>(parsed).line.substr(0, c.line.size()), c.line) << c.what;
        EXPECT_EQ(std::get<ParseError>(parsed).line.find('\n'), std::string::npos) << c.what;
    }
    // Text that fails before any field is looked at: empty, cut off inside an object or an array,
    // or a number too large for a double.
    for (const char* text : {"", "{", "{\"format\": \"rxq5300-bus-backup\", \"schema\": 1,", "[1, 2", "1e99999"}) {
        const auto parsed = parseBackup(text);
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed)) << text;
        EXPECT_EQ(std::get<ParseError>(parsed).line.substr(0, 8), "not JSON") << text;
    }
}

TEST(BackupDiff, SensorsRenumberedSwappedAndMoved)
{
    const BusBackup file = sample();
    BusBackup live = sample();
    ModuleBackup& m = live.modules[0];
    m.channels[0].units[0].number = 9;          // renumbered
    m.channels[0].units[2] = sensor(9, 0);      // sensor 3 replaced by a new one
    // The swap exchanges whole entries, so sensor 4 keeps number 7 at channel 0 place 1 and sensor
    // 2 keeps number 1 at channel 1 place 0. That is why their lines report a move and no
    // renumbering.
    std::swap(m.channels[1].units[0], m.channels[0].units[1]);  // 2 and 4 changed places, numbers and all
    m.firmware = "V2.20";
    const BackupDiff d = diffBackups(file, live);
    ASSERT_EQ(d.modules.size(), 1u);
    const std::vector<std::string> lines = diffLines(d);
    // The module's own fields come first, then the sensors on file, and the sensor found only on
    // the live bus last. Sensor 9 took over the place of sensor 3, yet the two are reported apart,
    // because sensors are matched by ID and not by place.
    const std::vector<std::string> expected{
        "module 01H RXQ5586: changed",
        "  firmware: V2.10 -> V2.20",
        "  sensor " + idText(romId(0x28, 1)) + " renumbered: number 0 -> 9",
        "  sensor " + idText(romId(0x28, 2)) + " moved: channel 0 place 1 -> channel 1 place 0",
        "  sensor " + idText(romId(0x28, 3)) + " gone from channel 0 place 2, number 2",
        "  sensor " + idText(romId(0x28, 4)) + " moved: channel 1 place 0 -> channel 0 place 1",
        "  sensor " + idText(romId(0x28, 9)) + " added at channel 0 place 2, number 0",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(diffJson(d)["equal"], false);
}

// Modules have to be matched by more than their address: by address alone, 01H turned into 09H
// would read as one module missing and another added. Module 12H is silent on both sides and gets
// no line.
TEST(BackupDiff, ModulesMovedMissingAddedAndSilent)
{
    const BusBackup file = sample();
    BusBackup live = sample();
    live.modules[0].address = 0x09;                           // the same module at another address
    // The silent entry is built from an address and a reason, so the RXQ6243 in the expected line
    // has to come from the file's side.
    live.modules[2] = silentModule(0x78, "did not answer");  // stopped answering
    live.modules.push_back(module(0x30, {{0, {sensor(20, 0)}, {}}}));
    const std::vector<std::string> lines = diffLines(diffBackups(file, live));
    const std::vector<std::string> expected{
        "module 01H -> 09H RXQ5586: moved",
        "module 30H RXQ5586: added",
        "module 78H RXQ6243: not answering",
        "  did not answer",
    };
    EXPECT_EQ(lines, expected);

    // Silent at its address on file, and answering at another: moved.
    BusBackup movedAway = sample();
    // The copy is taken before entry 0 is overwritten, since the silent entry put there no longer
    // holds the sensors.
    movedAway.modules.push_back(movedAway.modules[0]);
    movedAway.modules.back().address = 0x09;
    movedAway.modules[0] = silentModule(0x01, "did not answer");
    EXPECT_EQ(diffLines(diffBackups(file, movedAway)), std::vector<std::string>{"module 01H -> 09H RXQ5586: moved"});

    BusBackup gone = sample();
    // Here the entry is gone altogether and no other module holds its sensors, which reads as
    // missing rather than as moved or not answering.
    gone.modules.erase(gone.modules.begin());
    EXPECT_EQ(diffLines(diffBackups(file, gone)), std::vector<std::string>{"module 01H RXQ5586: missing"});
    // A module silent on file is no news while it stays silent.
    BusBackup stillSilent = sample();
    stillSilent.modules.erase(stillSilent.modules.begin() + 1);
    EXPECT_TRUE(diffBackups(file, stillSilent).equal());
}

TEST(RestorePlan, KnownSensorsTakeTheirNumbersUnknownOnesKeepTheirs)
{
    const ModuleBackup onFile = sample().modules[0];
    // A replacement module at the factory address, its sensors moved over but one new, one bad.
    UnitBackup bad = sensor(30, 3);
    // Flipping one bit of the CRC byte is enough to make the ID fail its check, while family and
    // serial stay as they were.
    bad.id[7] ^= 1;
    bad.crcOk = false;
    // Sensors 2 and 1 both start with number 0. On file sensor 2 has 1 and sensor 1 has 0, so a
    // single renumbering settles both.
    ModuleBackup live = module(0x05, {{0, {sensor(2, 0), sensor(1, 0), sensor(9, 5), bad}, {}}, {1, {sensor(4, 7)}, {}}});
    live.baud = 19200;
    live.formatCode = 1;
    const RestorePlan plan = planRestore(live, onFile);
    EXPECT_TRUE(plan.configChanges());
    EXPECT_EQ(plan.newAddress, 0x01);
    EXPECT_EQ(plan.newBaud, 9600);
    EXPECT_EQ(plan.newFormatCode, 0);
    // The steps follow the live places: sensors 2, 1 and 4. Sensor 3 is on file but not on this
    // module, and it appears neither here nor among the kept ones.
    ASSERT_EQ(plan.numbers.size(), 3u);
    EXPECT_EQ(plan.numbers[0].to, 1);  // sensor 2 at place 0 takes its number 1
    EXPECT_TRUE(plan.numbers[0].changes());
    EXPECT_FALSE(plan.numbers[1].changes());  // sensor 1 has its 0 already
    EXPECT_FALSE(plan.numbers[2].changes());  // sensor 4 on channel 1 has its 7
    ASSERT_EQ(plan.kept.size(), 2u);
    EXPECT_EQ(plan.kept[0].id, romId(0x28, 9));
    EXPECT_EQ(plan.kept[0].why, "not on file: keeps its number");
    EXPECT_EQ(plan.kept[1].why, "its ID fails its CRC: not restored");
    const std::vector<std::string> lines = planLines(plan);
    EXPECT_EQ(lines[1], "  address 05H -> 01H");
    EXPECT_EQ(lines[2], "  baud 19200 -> 9600");
    EXPECT_EQ(lines[3], "  format code 01 -> 00");
    EXPECT_EQ(lines[4], "  sensor " + idText(romId(0x28, 2)) + " at channel 0 place 0: number 0 -> 1");

    // Read back: done only when every sensor holds its number at its place.
    ModuleBackup back = live;
    back.address = 0x01;
    // The one step left is sensor 2, still at number 0 instead of 1. The copy also still has the
    // live baud rate and format code, and these are not counted: the list empties once the number
    // is right.
    EXPECT_EQ(stepsNotHeld(plan, back).size(), 1u);
    back.channels[0].units[0].number = 1;
    EXPECT_TRUE(stepsNotHeld(plan, back).empty());
}

TEST(RestorePlan, AModuleAsOnFileNeedsNothing)
{
    const ModuleBackup m = sample().modules[0];
    // With the same module on both sides each target equals its present value, so the plan reports
    // no changes and its last line says so.
    const RestorePlan plan = planRestore(m, m);
    EXPECT_FALSE(plan.changes());
    EXPECT_EQ(planLines(plan).back(), "  nothing to change: the module is as on file");
}

}  // namespace
}  // namespace rxq::backup
