// The window's backup commands on the demo bus: the map's modules saved to a file, the bus compared
// with it (as on file, then with a sensor renumbered on the bus), and a refused file said in the list.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mainwin/app_rig.h"
#include "resources/backup_dialogs.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/search_dialog_1009.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::testing::ScriptedDialog;

// Reads the file byte for byte. If it can't be opened the result is an empty string, which the
// JSON parser rejects with an exception, so a backup that was not written still fails the test.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The chain only queues steps, and they play inside run(). The inspect lambdas fill the three
// lists by reference at that time, each right after its own compare click and before the next
// compare can change the lines in the box.
TEST(BackupCommands, SaveTheMapThenCompareTheBusWithIt)
{
    testrig::AppRig rig;
    auto& d = rig.desktop;
    std::vector<std::string> asOnFile;
    std::vector<std::string> renumbered;
    std::vector<std::string> refused;
    d.expectMessage("通讯配置读取错误，调用缺省配置!")
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .click(res::kSearchStart)
        .waitUntil([&d] { return d.lastDialog(res::kSearchDialog).ended(); })
        .onScreen(0)
        .menu(res::kCmdBackupSave)
        .onScreen(res::kBackupSaveDialog)
        .click(res::kBackupSave)
        .expectMessage("总线备份已保存: " + (rig.dir.path / "rxqbus.json").string())
        .onScreen(0)
        .menu(res::kCmdBackupCompare)
        .onScreen(res::kBackupCompareDialog)
        .click(res::kBackupCompare)
        .inspect([&](ScriptedDialog& s) { asOnFile = s.lines(res::kBackupCompareLines); })
        .inspect([&](ScriptedDialog&) { rig.sim->bus().module(0x12)->channels[0].units[0].number = 9; })
        .click(res::kBackupCompare)
        .inspect([&](ScriptedDialog& s) { renumbered = s.lines(res::kBackupCompareLines); })
        .inspect([&](ScriptedDialog&) { std::ofstream(rig.dir.path / "bad.json") << "{\"format\": "; })
        .type(res::kBackupCompareFile, "bad.json")
        .click(res::kBackupCompare)
        .inspect([&](ScriptedDialog& s) { refused = s.lines(res::kBackupCompareLines); })
        .click(res::kBackupCompareLeave)
        .onScreen(0)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();

    const nlohmann::json doc = nlohmann::json::parse(fileText(rig.dir.path / "rxqbus.json"));
    EXPECT_EQ(doc["schema"], 1);
    // The count comes from the app's own table, so the file must hold one entry for each module
    // the search put on the map.
    EXPECT_EQ(doc["modules"].size(), static_cast<size_t>(rig.app.modules.moduleCount));
    for (const auto& m : doc["modules"])
        EXPECT_TRUE(m["answered"].get<bool>()) << m.dump();
    EXPECT_EQ(asOnFile, std::vector<std::string>{"the bus is as on file"});
    ASSERT_EQ(renumbered.size(), 2u);
    // The sensor was renumbered on the simulated bus after the save, so the file still says 0
    // while the bus says 9.
    EXPECT_EQ(renumbered[0], "module 12H RXQ5584: changed");
    EXPECT_NE(renumbered[1].find("renumbered: number 0 -> 9"), std::string::npos) << renumbered[1];
    ASSERT_EQ(refused.size(), 1u);
    // bad.json was written to the start directory but typed as a bare name, so the name has to be
    // resolved against that directory for this message to appear.
    EXPECT_NE(refused[0].find("bad.json: not JSON"), std::string::npos) << refused[0];
}

// Closing the search dialog by its box opens the link but leaves the map without modules. Saving
// must then give a message and return to the main window, with no save dialog in between.
TEST(BackupCommands, BeforeASearchTheOperatorIsToldToSearchFirst)
{
    testrig::AppRig rig;
    auto& d = rig.desktop;
    d.expectMessage("通讯配置读取错误，调用缺省配置!")
        .menu(res::kCmdCommSettings)
        .click(res::kCommOpen)
        .onScreen(res::kSearchDialog)
        .closeBox()
        .onScreen(0)
        .menu(res::kCmdBackupSave)
        .expectMessage("")
        .onScreen(0)
        .menu(res::kCmdExit);
    EXPECT_EQ(rig.run(), 0);
    d.requireScriptDone();
    EXPECT_FALSE(std::filesystem::exists(rig.dir.path / "rxqbus.json"));
}

}  // namespace
}  // namespace rxq
