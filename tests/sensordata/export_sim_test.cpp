// The sensor list file written against the simulated bus: the IDs read afresh, the module's
// numbers, and a module that stops answering halfway leaving the previous file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "numbering_sim_rig.h"
#include "sensordata/numbering.h"
#include "sensordata/sensor_list_export.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

using numbering_test::ScratchDir;
using numbering_test::SimRig;

// Opened as binary so that the CR LF pairs the list is built with reach the comparison unchanged.
// A file that cannot be opened yields an empty string, not an error, so a caller that needs the
// file to exist must check that separately.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The file as the simulated module's own unit list says it must be.
std::string expectedFile(SimRig& rig)
{
    // The expected text goes through the same sensorListText as the export, so comparing against
    // it proves which IDs and module numbers reach the file, not how they are laid out; the layout
    // is held by the literal strings in the ExportText tests. The IDs come from the simulated
    // units themselves, in unit order, with nothing read over the link.
    std::array<std::vector<IdRecord>, kChannels> ids{};
    for (int ch = 0; ch < kChannels; ++ch)
        for (const sim::Unit& u : rig.simModule().channels[static_cast<size_t>(ch)].units)
            ids[static_cast<size_t>(ch)].push_back(u.id);
    return sensorListText(rig.module(), ids);
}

TEST(ExportOnSimulatedBus, WritesTheIdsReadAfreshWithTheModulesNumbers)
{
    // Both scenarios run the same checks because an echoed command shifts the reply: "&010\r" is
    // five bytes, so with an echo the reply starts at offset 5, otherwise at 0. Wrong handling of
    // the offset would put echo bytes into the IDs.
    for (const char* scenario : {"demo", "echo"}) {
        SCOPED_TRACE(scenario);
        SimRig rig(scenario);
        ASSERT_TRUE(rig.read);
        ScratchDir dir;
        setNumber(*rig.units, 0, 33);  // a new number not downloaded is not the module's
        const ExportReport report = writeSensorList(rig.link, rig.module(), dir.path.string());
        EXPECT_EQ(report.failure, ExportFailure::None);
        EXPECT_EQ(report.path, (dir.path / "model01.txt").string());
        const std::string text = fileText(dir.path / "model01.txt");
        EXPECT_EQ(text, expectedFile(rig));
        // The module's numbers are loaded, so sensor 0 shows "(00)"; "(--)" would mean they had
        // not been read. The 33 set above lives only in the sensor tables and must not appear.
        EXPECT_NE(text.find("00(00)->28 "), std::string::npos);
        EXPECT_EQ(text.find("(33)"), std::string::npos);
        EXPECT_EQ(rig.state.replyOffset, rig.state.echoPresent ? 5 : 0);
    }
}

TEST(ExportOnSimulatedBus, ChannelsWithoutSensorsSendNoCommand)
{
    SimRig rig("single");
    ScratchDir dir;
    // Drops the frames heard before the export, so that the exact list below holds only what the
    // export itself sends.
    rig.sim->bus().log().clear();
    writeSensorList(rig.link, rig.module(), dir.path.string());
    // Type code and counts decide what is asked: one & command for each of channels 0 and 1, in
    // that order, and none for the channels that report no sensors.
    EXPECT_EQ(rig.sim->bus().log().heardFrames(), (std::vector<std::string>{"&010\r", "&011\r"}));
}

TEST(ExportOnSimulatedBus, AModuleFallingSilentHalfwayLeavesThePreviousFile)
{
    SimRig rig("single");
    ScratchDir dir;
    // A complete export first, so there is a good file to lose. Without this assertion two missing
    // files would both read as empty and the comparison below would pass for nothing.
    ASSERT_EQ(writeSensorList(rig.link, rig.module(), dir.path.string()).failure, ExportFailure::None);
    const std::string previous = fileText(dir.path / "model01.txt");
    // Channel 0 answers, channel 1 does not.
    rig.simModule().faults.silentAfterFrames = rig.simModule().framesHeard + 1;
    ui::testing::ScriptedDesktop desktop(rig.clock);
    desktop.expectMessage("模块未应答，请重试一次!", "系统提示", ui::Icon::Warning);
    exportSensorList(desktop, rig.link, rig.module(), dir.path.string());
    desktop.requireScriptDone();
    // The IDs have to be collected before the old file is replaced; writing channel by channel
    // would leave a file with channel 0 alone here.
    EXPECT_EQ(fileText(dir.path / "model01.txt"), previous);
    // The one entry is model01.txt itself, so a half-written helper file would raise the count to
    // 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);  // no temporary left
    // The wait cursor has to be given back on the failing path as well.
    EXPECT_EQ(desktop.waitCursorDepth(), 0);
}

TEST(ExportOnSimulatedBus, AFileThatCannotBeCreatedIsReported)
{
    SimRig rig("single");
    ui::testing::ScriptedDesktop desktop(rig.clock);
    desktop.expectMessage("file handle err", "ERROR!");
    exportSensorList(desktop, rig.link, rig.module(), "/nonexistent/directory");
    desktop.requireScriptDone();
    EXPECT_TRUE(rig.sim->bus().log().heardFrames().back() != "&010\r");  // nothing asked
}

// The 6183 reports type 134, but its counts are digital IO bytes: nothing is asked, nothing written.
TEST(ExportOnSimulatedBus, AModuleWithoutSensorChannelsIsToldSo)
{
    SimRig rig("demo", 0x56);
    ASSERT_TRUE(rig.read);
    ScratchDir dir;
    rig.sim->bus().log().clear();
    ui::testing::ScriptedDesktop desktop(rig.clock);
    desktop.expectMessage("此模块无传感器通道!", "系统提示", ui::Icon::Warning);
    exportSensorList(desktop, rig.link, rig.module(), dir.path.string());
    desktop.requireScriptDone();
    EXPECT_TRUE(rig.sim->bus().log().heardFrames().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(ExportOnSimulatedBus, OtherTypeCodesWriteNothing)
{
    SimRig rig("single");
    ScratchDir dir;
    // Overwritten after the rig has set the module up, so only the type code differs from the
    // exportable module in the tests above. Code 129 has no exported channels, and it ends without
    // a message, unlike the module without sensor channels.
    rig.module().typeCode = 129;
    ui::testing::ScriptedDesktop desktop(rig.clock);
    exportSensorList(desktop, rig.link, rig.module(), dir.path.string());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_TRUE(desktop.messages().empty());
}

}  // namespace
}  // namespace rxq
