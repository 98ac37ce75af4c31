// Dialogs 158 and 165 on the ITU units of the demo's mixed module, with App::units filled as the
// data display leaves it: the output byte, the address and offset changes and their step orders,
// the refused entries, and a change that takes effect after the module's reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/itu_output_dialog.h"
#include "io/itu_settings_dialog.h"
#include "io/itu_unit.h"
#include "io_rig.h"
#include "resources/io_dialogs.h"

namespace rxq {
namespace {

namespace res = resources;
using iotest::IoRig;
using ui::testing::ScriptedDialog;

constexpr uint8_t kMixed = 0x89;  // channel 1: 4772 number 7 (no offset), 4776 number 8, 4773 number 9
constexpr uint8_t kItu = 0x78;    // channel 1, position 2: a 4777 number 3

// The index is the unit's position in its channel, not its ITU number: index 0 on kMixed is number
// 7. An ASSERT that fails in here ends this helper only, and the calling test goes on.
void selectUnit(IoRig& r, uint8_t address, int channel, int index)
{
    ASSERT_TRUE(r.select(address));
    const sim::Unit& u = r.module(address).channels[static_cast<size_t>(channel)].units[static_cast<size_t>(index)];
    auto& t = r.app.units;
    t.selectedChannel = channel;
    t.selectedItuIndex = index;
    t.selectedItuKind = u.id[0];
    t.sensorKind[static_cast<size_t>(channel)][static_cast<size_t>(index)] = u.id[0];
    // The slot is that of the current module, so select has to come first.
    const auto slot = static_cast<size_t>(r.app.modules.currentModule);
    // Version and setting are kept by module slot, channel and position. The output state below is
    // kept by position alone, so it describes the units of one channel at a time and has to be
    // refilled when another channel is selected.
    t.ituVersion[slot][static_cast<size_t>(channel)][static_cast<size_t>(index)] = u.id[1];
    t.ituSetting[slot][static_cast<size_t>(channel)][static_cast<size_t>(index)] = u.id[2];
    t.ituOutputState[static_cast<size_t>(index)] = u.outputs;
}

TEST(ItuOutputDialog, EightOutputsSetAndKept)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 1);
    // Outputs are active high here, unlike the active-low bytes of the DIO modules: 0xF0 checks
    // boxes 4 to 7. Clicking box 0 on and box 7 off gives 0xF1 and then 0x71.
    r.desk.inspect([](ScriptedDialog& d) {
              EXPECT_EQ(d.text(res::kItuOutputHex), "F0");
              for (int i = 0; i < 8; ++i) {
                  EXPECT_TRUE(d.isVisible(res::kItuOutputFirstBox + i));
                  EXPECT_EQ(d.isChecked(res::kItuOutputFirstBox + i), i >= 4) << i;
              }
              EXPECT_EQ(d.focus(), res::kItuOutputExit);
          })
        .click(res::kItuOutputFirstBox + 0)
        .click(res::kItuOutputFirstBox + 7)
        .click(res::kItuOutputSet)
        .inspect([](ScriptedDialog& d) { EXPECT_EQ(d.text(res::kItuOutputHex), "71"); })
        .click(res::kItuOutputExit);
    EXPECT_EQ(runItuOutputDialog(r.cx), 1421);
    r.desk.requireScriptDone();
    // One frame carries all eight outputs: module 89, channel 1, ITU number 08, byte 71. The
    // clicks on the boxes send nothing until the set.
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"/8910871\r"}));
    EXPECT_EQ(r.module(kMixed).channels[1].units[1].outputs, 0x71);
    // The app's copy follows a successful set, so the next opening starts from the new byte.
    EXPECT_EQ(r.app.units.ituOutputState[1], 0x71);
}

TEST(ItuOutputDialog, FourOutputsShowFourBoxes)
{
    IoRig r;
    selectUnit(r, kItu, 1, 2);
    // 0x0A has bits 1 and 3 set. A unit with four outputs hides boxes 4 to 7, and clearing box 3
    // leaves 0x02. The frame still has two hex digits for the byte.
    r.desk.inspect([](ScriptedDialog& d) {
              EXPECT_EQ(d.text(res::kItuOutputHex), "0A");
              for (int i = 0; i < 8; ++i)
                  EXPECT_EQ(d.isVisible(res::kItuOutputFirstBox + i), i < 4) << i;
              EXPECT_TRUE(d.isChecked(res::kItuOutputFirstBox + 1));
              EXPECT_TRUE(d.isChecked(res::kItuOutputFirstBox + 3));
          })
        .click(res::kItuOutputFirstBox + 3)
        .click(res::kItuOutputSet)
        .closeBox();
    EXPECT_EQ(runItuOutputDialog(r.cx), 1421);
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"/7810302\r"}));
    EXPECT_EQ(r.module(kItu).channels[1].units[2].outputs, 0x02);
}

TEST(ItuOutputDialog, NothingIsSentWithoutUnitsOrNumbers)
{
    // Each case spoils one thing the frame depends on: the unit count, the mark that the numbers
    // were read, or the number itself. 200 doesn't fit the two-digit number field and is treated
    // like a number that was not read.
    struct Case {
        const char* name;
        void (*spoil)(ModuleRecord&);
        const char* first;
    } cases[] = {
        {"NoUnits", [](ModuleRecord& m) { m.channelSensorCount[1] = 0; }, "无传感器!"},
        {"NumbersNotRead", [](ModuleRecord& m) { m.numbersRead[1] = 0; }, "此ITU编号未读取,请重新查找模块!"},
        {"NumberBeyondTheModule", [](ModuleRecord& m) { m.sensorNumbers[1][1] = 200; }, "此ITU编号未读取,请重新查找模块!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps one spoiled module record from affecting the next.
        IoRig r;
        selectUnit(r, kMixed, 1, 1);
        c.spoil(r.app.modules.current());
        // The reason comes first, then the general failure message. The hex text stays at F0
        // because nothing reached the unit.
        r.desk.click(res::kItuOutputSet)
            .expectMessage(c.first, "系统提示")
            .expectMessage("输出失败,请重试一次!", "系统提示")
            .inspect([](ScriptedDialog& d) { EXPECT_EQ(d.text(res::kItuOutputHex), "F0"); })
            .click(res::kItuOutputExit);
        runItuOutputDialog(r.cx);
        r.desk.requireScriptDone();
        EXPECT_TRUE(r.heard().empty());
    }
}

TEST(ItuSettingsDialog, AddressAndOffsetOfA4772ThenResetAndListedAtTheNewNumber)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 0);
    // The new address starts empty, which means no address change. LineDown lowers the offset, so
    // two steps take +0 to -2, and the offset frame then carries 0xF0 + 2 = F2. The address step
    // has to go first: the offset frame is already sent to number 12.
    r.desk.inspect([](ScriptedDialog& d) {
              EXPECT_EQ(d.text(res::kItuChannel), "1");
              EXPECT_EQ(d.text(res::kItuOldAddress), "07");
              EXPECT_EQ(d.text(res::kItuNewAddress), "");
              EXPECT_EQ(d.text(res::kItuOffset), "+0");
              EXPECT_TRUE(d.isEnabled(res::kItuOffsetBar));
              EXPECT_EQ(d.focus(), res::kItuConfirm);
          })
        .scroll(res::kItuOffsetBar, ui::ScrollCode::LineDown)
        .scroll(res::kItuOffsetBar, ui::ScrollCode::LineDown)
        .inspect([](ScriptedDialog& d) { EXPECT_EQ(d.text(res::kItuOffset), "-2"); })
        .type(res::kItuNewAddress, "12")
        .click(res::kItuConfirm)
        .expectMessage("下载成功! \r\n需复位模块,ITU才可以新地址工作!", "系统提示");
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    r.desk.requireScriptDone();
    // The address step goes to the old address, the offset step to the new one.
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"@891071" "12\r", "@891122F2\r"}));
    // A reference, so the checks after the reset see the simulated unit as it is then, not as it
    // was here.
    const sim::Unit& u = r.module(kMixed).channels[1].units[0];
    EXPECT_EQ(u.number, 7);  // nothing moves before the reset

    const uint8_t reset[] = {'&', '8', '9', '9', '\r'};
    // The reset frame is 5 bytes long, which is the length passed. A negative result would mean
    // that the exchange failed.
    ASSERT_GE(exchangeCommand(r.app.link, 5, reset, 10), 0);
    // The wait runs on the rig's clock and gives the module time for its reset before the numbers
    // are read again. Until they are read, the app's record still holds the old number 7.
    r.rig.clock.sleepMs(6000);
    ASSERT_EQ(readSensorNumbers(r.app.link, r.app.modules, r.app.modules.currentModule, kChannels), 0);
    EXPECT_EQ(r.app.modules.current().sensorNumbers[1][0], 12);
    EXPECT_EQ(u.id[2], 0x12);  // -2: bit 4 the sign
}

TEST(ItuSettingsDialog, A4773TakesTheAddressStepOnly)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 2);
    // The 4773 has no offset, so both offset controls are disabled and confirming sends a single
    // frame. The typed "5" is padded to "05", since the frame has two digits for the address.
    r.desk.inspect([](ScriptedDialog& d) {
              EXPECT_EQ(d.text(res::kItuOldAddress), "09");
              EXPECT_FALSE(d.isEnabled(res::kItuOffset));
              EXPECT_FALSE(d.isEnabled(res::kItuOffsetBar));
          })
        .type(res::kItuNewAddress, "5")
        .click(res::kItuConfirm)
        .expectMessage("下载成功! \r\n需复位模块,ITU才可以新地址工作!");
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"@891091" "05\r"}));
}

TEST(ItuSettingsDialog, AnAddressAnotherUnitOfTheChannelHasIsRefusedUnsent)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 0);  // 07; 08 and 09 are taken on channel 1
    // Addresses are compared as numbers, so "9" collides with 09. After a refusal the dialog stays
    // open and the fields can be typed again, which is how three attempts fit in one run.
    r.desk.type(res::kItuNewAddress, "08")
        .click(res::kItuConfirm)
        .expectMessage("ITU新地址已被本通道其它ITU使用,请另选地址!", "系统提示")
        .type(res::kItuNewAddress, "9")
        .click(res::kItuConfirm)
        .expectMessage("ITU新地址已被本通道其它ITU使用,请另选地址!", "系统提示")
        // The unit at the old address typed moves, not the line chosen: 08 onto 07 is taken too.
        .type(res::kItuOldAddress, "08")
        .type(res::kItuNewAddress, "07")
        .click(res::kItuConfirm)
        .expectMessage("ITU新地址已被本通道其它ITU使用,请另选地址!", "系统提示")
        .click(res::kItuExit);
    // 601 is the result of leaving by the exit button, while a confirm that closes the dialog
    // gives 600.
    EXPECT_EQ(runItuSettingsDialog(r.cx), 601);
    r.desk.requireScriptDone();
    EXPECT_EQ(r.heard(), (std::vector<std::string>{}));
}

TEST(ItuSettingsDialog, OffsetOnlyGoesToTheOldAddress)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 0);
    // This changes the app's copy of the setting after selectUnit has filled it, since that copy
    // is what the dialog opens with. The simulated unit keeps its own setting.
    r.app.units.ituSetting[static_cast<size_t>(r.app.modules.currentModule)][1][0] = 0x13;  // stored as -3
    // 0x13 opens as -3, and one LineUp makes it -2, code F2. With no new address there is no
    // address step, so the offset goes to number 07, and the message speaks of the offset instead
    // of the address.
    r.desk.inspect([](ScriptedDialog& d) { EXPECT_EQ(d.text(res::kItuOffset), "-3"); })
        .scroll(res::kItuOffsetBar, ui::ScrollCode::LineUp)
        .click(res::kItuConfirm)
        .expectMessage("下载成功! \r\n需复位模块,ITU偏移量才可显示正常!");
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"@891072F2\r"}));
    // After a successful download the position sent becomes the new starting point, so the same
    // offset is not taken for an unsent change.
    EXPECT_EQ(r.app.io.offsetPositionAtOpen, r.app.io.offsetPosition);
}

TEST(ItuSettingsDialog, RefusedEntriesKeepTheDialogOpenAndSendNothing)
{
    // Either field can be at fault, and the message names which one. An empty new address is
    // allowed elsewhere as "no change", but an empty old address is refused because no unit could
    // be addressed.
    struct Case {
        const char* oldAddress;
        const char* newAddress;
        const char* message;
    } cases[] = {
        {"07", "1A", "ITU新地址错误,请输入0到64的十进制数!"},
        {"07", " 1", "ITU新地址错误,请输入0到64的十进制数!"},
        {"07", "99", "ITU新地址错误,请输入0到64的十进制数!"},
        {"300", "12", "ITU原地址错误,请输入0到64的十进制数!"},
        {"", "12", "ITU原地址错误,请输入0到64的十进制数!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newAddress);
        IoRig r;
        selectUnit(r, kMixed, 1, 0);
        // onScreen checks that the dialog is still open after the message. It is then left by the
        // exit button, which gives 601.
        r.desk.type(res::kItuOldAddress, c.oldAddress)
            .type(res::kItuNewAddress, c.newAddress)
            .click(res::kItuConfirm)
            .expectMessage(c.message, "系统提示")
            .onScreen(res::kItuSettingsDialog)
            .click(res::kItuExit);
        EXPECT_EQ(runItuSettingsDialog(r.cx), 601);
        r.desk.requireScriptDone();
        EXPECT_TRUE(r.heard().empty());
    }
}

TEST(ItuSettingsDialog, NothingToSendCloses)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 0);
    // An empty new address and an unmoved offset leave nothing to send, so confirming closes with
    // 600 and without a message.
    r.desk.click(res::kItuConfirm);
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    // An offset moved on a 4772 and left unsent is not the 4773's to send.
    r.desk.scroll(res::kItuOffsetBar, ui::ScrollCode::LineUp).click(res::kItuExit);
    EXPECT_EQ(runItuSettingsDialog(r.cx), 601);
    // The same App goes on to the 4773, so whatever the dialog kept from the 4772 is still in it
    // when this unit is opened.
    selectUnit(r, kMixed, 1, 2);
    r.desk.click(res::kItuConfirm);
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    r.desk.requireScriptDone();
    // Nothing was sent in any of the three openings, including the one where the offset was moved
    // and then left by the exit button.
    EXPECT_TRUE(r.heard().empty());
    EXPECT_TRUE(r.desk.messages().empty());
}

TEST(ItuSettingsDialog, ARefusedStepIsAFailedDownload)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 0);
    // No unit on channel 1 has number 33, so the step can't succeed. The typed old address decides
    // where the frame goes, not the unit that was selected.
    r.desk.type(res::kItuOldAddress, "33").type(res::kItuNewAddress, "12").click(res::kItuConfirm)
        .expectMessage("下载失败,请重试一次!", "系统提示");
    // Unlike a refused entry, a failed download still closes the dialog with 600.
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"@891331" "12\r"}));
}

TEST(ItuSettingsDialog, ALostLinkIsNamed)
{
    IoRig r;
    selectUnit(r, kMixed, 1, 0);
    // The line vanishes after the dialog has opened and before the confirm, so the loss is met by
    // the address step itself.
    r.desk.type(res::kItuNewAddress, "12")
        .inspect([&](ScriptedDialog&) { r.rig.line.vanish(); })
        .click(res::kItuConfirm)
        .expectMessage("已断开", "系统提示", ui::Icon::Warning);
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    r.desk.requireScriptDone();
    // The lost link is reported once, without the general download failure behind it.
    EXPECT_EQ(r.desk.messages().size(), 1u);
    // Without an echo the normal offset is 0, and it has to be restored when the exchange fails as
    // well.
    EXPECT_EQ(r.app.state.replyOffset, 0);
}

TEST(ItuDialogs, EchoingConverterLeavesTheNormalOffset)
{
    IoRig r(testrig::inlineBus(R"({"baud": 9600, "converter": {"kind": "rs232", "echo": true},
        "modules": [{"address": "0x3C", "model": 6246, "workMode": "search",
                     "channels": [{"itu": true, "units": [{"itu": 1, "number": 4, "setting": 0},
                                                          {"itu": 6, "number": 5, "outputs": 0}]}]}]})"));
    ASSERT_TRUE(r.app.state.echoPresent);
    selectUnit(r, 0x3C, 0, 0);
    // Address 6 is free, as the other unit on the channel has number 5. One LineUp takes the
    // offset from 0 to +1, code A1, which is sent to number 06 after the address step.
    r.desk.type(res::kItuNewAddress, "6")
        .scroll(res::kItuOffsetBar, ui::ScrollCode::LineUp)
        .click(res::kItuConfirm)
        .expectMessage("下载成功!");
    EXPECT_EQ(runItuSettingsDialog(r.cx), 600);
    // The two frames sent are 10 bytes long, and so are their echoes. The offset has to return to
    // 5, the echo length of the 5-byte commands, or the next such reply would be read from the
    // wrong place.
    EXPECT_EQ(r.app.state.replyOffset, 5);

    // The output dialog runs on the same rig, so it starts from the offset the settings dialog
    // left behind. Its frame is 9 bytes long, a third length after which 5 must be restored.
    selectUnit(r, 0x3C, 0, 1);
    r.desk.click(res::kItuOutputFirstBox + 2).click(res::kItuOutputSet).click(res::kItuOutputExit);
    EXPECT_EQ(runItuOutputDialog(r.cx), 1421);
    r.desk.requireScriptDone();
    EXPECT_EQ(r.app.state.replyOffset, 5);
    EXPECT_EQ(r.heard(), (std::vector<std::string>{"@3C004106\r", "@3C0062A1\r", "/3C00504\r"}));
    // Box 2 is bit 2, so clicking it on an empty output byte gives 0x04.
    EXPECT_EQ(r.module(0x3C).channels[0].units[1].outputs, 0x04);
}

}  // namespace
}  // namespace rxq
