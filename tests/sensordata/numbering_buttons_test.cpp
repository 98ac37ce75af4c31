// The five numbering and save buttons as the data display hands them over, on the simulated bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "numbering_sim_rig.h"
#include "resources/auto_sort_dialog_125.h"
#include "sensordata/numbering_actions.h"
#include "sensordata/numbering_buttons.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

namespace id = numbering_ids;
using numbering_test::ScratchDir;
using numbering_test::SimRig;

// A small dialog in place of the data display, holding the ID list, the number box and the five
// buttons under the ids the handler is given. The buttons are 30 wide at steps of 40, from 0 to
// 190, so they do not overlap.
ui::DialogTemplate standIn()
{
    ui::DialogTemplate t{111, "数据显示", 306, 206};
    t.add(id::kIdList, ui::ControlKind::ListBox, "", {0, 0, 100, 100}, ui::kNotify);
    t.add(id::kNewNumber, ui::ControlKind::Edit, "", {0, 110, 40, 120});
    int x = 0;
    for (int button : {id::kSetNumber, id::kCancelNumber, id::kDownload, id::kSortSettings, id::kSave}) {
        t.add(button, ui::ControlKind::Button, "", {x, 130, x + 30, 140});
        x += 40;
    }
    return t;
}

struct ButtonsRig {
    // The channel must be chosen before run(), since the buttons work on the channel selected in
    // the unit tables.
    explicit ButtonsRig(int channel)
    {
        rig.units->selectedChannel = channel;
    }
    int run()
    {
        NumberingButtons buttons{desktop, rig.link, rig.module(), *rig.units, 0, dir.path.string(), [this] { ++stops; }};
        // Command events from the number box are left out, as it is not one of the five buttons;
        // for those the handler must report the event as its own. Closing the box ends with 1023,
        // which tells it apart from a dialog ended by a button.
        return desktop.runModal(standIn(), [&](ui::Dialog& dialog, const ui::Event& e) {
            if (e.kind == ui::EventKind::Command && e.id != id::kNewNumber)
                EXPECT_TRUE(handleNumberingButton(dialog, buttons, e.id));
            else if (e.kind == ui::EventKind::Close)
                dialog.end(1023);
        });
    }
    // Declared before the desktop because the desktop is built on the rig's clock; members are
    // initialised in this order and destroyed in reverse.
    SimRig rig{"single"};
    ui::testing::ScriptedDesktop desktop{rig.clock};
    ScratchDir dir;
    int stops = 0;
};

TEST(NumberingButtons, OnAllChannelsOnlyTheNoSensorNoticeAndNoSettings)
{
    ButtonsRig b(kAllChannels);
    b.desktop.click(id::kSetNumber).expectMessage("此通道无传感器!", "系统提示");
    b.desktop.click(id::kDownload).expectMessage("此通道无传感器!", "系统提示");
    // No dialog is expected after this click: on all channels the settings button opens nothing,
    // and the script goes straight on to closing the box.
    b.desktop.click(id::kSortSettings).closeBox();
    EXPECT_EQ(b.run(), 1023);
    b.desktop.requireScriptDone();
    EXPECT_EQ(b.stops, 0);
}

TEST(NumberingButtons, SaveSettingsAndASuccessfulDownloadThatEndsTheDialog)
{
    ButtonsRig b(0);
    b.desktop.click(id::kSave);
    b.desktop.click(id::kSortSettings).onScreen(resources::kAutoSortDialog).click(resources::kAutoSortLeave);
    b.desktop.type(id::kNewNumber, "12").click(id::kSetNumber);
    // OK to the first question starts the download, No to the second declines the unchanged
    // numbers, and the third message reports success.
    b.desktop.click(id::kDownload)
        .expectMessage("确定要下载新编码？", {}, std::nullopt, ui::Answer::Ok)
        .expectMessage("是否要下载未作该修改的编码?", {}, std::nullopt, ui::Answer::No)
        .expectMessage("下载成功!,新编码须复位后才可生效!");
    // Under a main window, which receives the reset command once the dialog has ended.
    int result = 0;
    // Keeps the order of the commands. Command 1, posted on creation, runs the dialog from inside
    // the main loop; the next command to arrive quits it, so the loop ends only if the download
    // posts one.
    std::vector<int> commands;
    b.desktop.run(ui::MainWindowSetup{}, [&](ui::MainWindow& main, const ui::WindowEvent& e) {
        if (e.kind == ui::WindowEventKind::Create)
            main.postCommand(1);
        if (e.kind != ui::WindowEventKind::Command)
            return;
        commands.push_back(e.id);
        if (e.id == 1)
            result = b.run();
        else
            main.quit(0);
    });
    b.desktop.requireScriptDone();
    // The result is the download button's id and not 1023, so the dialog ended by itself without
    // its box being closed.
    EXPECT_EQ(result, id::kDownload);
    EXPECT_EQ(commands, (std::vector<int>{1, 107}));
    EXPECT_EQ(b.stops, 1);
    EXPECT_TRUE(std::filesystem::exists(b.dir.path / "model01.txt"));
    // The download is the last frame on the bus: nothing is sent to the module after it, as
    // command 107 is only recorded by this main window.
    EXPECT_EQ(b.rig.sim->bus().log().heardFrames().back(), "/010\x10\x1C\r");
}

}  // namespace
}  // namespace rxq
