// Dialog 125 and the hand numbering buttons, played by the scripted operator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "resources/auto_sort_dialog_125.h"
#include "sensordata/auto_sort_dialog.h"
#include "sensordata/numbering.h"
#include "sensordata/numbering_actions.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

using namespace resources;
using ui::ScrollCode;

// Tests fill in the settings and queue the operator's steps first, then call run(), which plays
// them inside the modal dialog and returns the id that closed it. The clock must stay declared
// before the desktop, which is constructed with it.
struct SortDialog {
    int run(int sensorCount = 10) { return runAutoSortDialog(desktop, settings, sensorCount); }
    platform::VirtualClock clock;
    ui::testing::ScriptedDesktop desktop{clock};
    AutoSortSettings settings;
};

TEST(AutoSortDialog, OpensWithTheSettingsAndConfirms)
{
    SortDialog d;
    // A typed start is checked against the stored end, not the typed one, so the stored 9 is what
    // lets the start 2 through below.
    d.settings.sortEnd = 9;
    // This check is only queued here. It runs inside d.run(), after the dialog has filled its
    // controls and before the clicks queued after it.
    d.desktop.inspect([](ui::testing::ScriptedDialog& dlg) {
        EXPECT_TRUE(dlg.isChecked(kAutoSortRising));
        EXPECT_FALSE(dlg.isChecked(kAutoSortEnabled));
        EXPECT_EQ(dlg.text(kAutoSortThreshold), "+32.0℃");
        // Indexes below ten are padded with a space to two places, unlike sensor numbers, which
        // get a leading zero.
        EXPECT_EQ(dlg.text(kAutoSortStart), " 0");
        EXPECT_EQ(dlg.text(kAutoSortEnd), " 9");
    });
    d.desktop.click(kAutoSortFalling).click(kAutoSortEnabled).type(kAutoSortStart, "2").type(kAutoSortEnd, "4");
    d.desktop.click(kAutoSortConfirm);
    EXPECT_EQ(d.run(), kAutoSortConfirm);
    // Steps left in the script would mean that the dialog closed early and that some of the queued
    // checks never ran.
    d.desktop.requireScriptDone();
    EXPECT_EQ(d.settings.sortDirection, 0);
    EXPECT_TRUE(d.settings.autoSortEnabled);
    EXPECT_EQ(d.settings.sortStart, 2);
    EXPECT_EQ(d.settings.sortEnd, 4);
}

TEST(AutoSortDialog, TheScrollBarMovesTheThresholdAtOnceAndTypingDoesNot)
{
    SortDialog d;
    d.settings.sortThreshold = 59.0f;
    // LineUp raises the threshold: the first step takes 59 to 60 and the second is held at the
    // upper limit.
    d.desktop.scroll(kAutoSortScroll, ScrollCode::LineUp).scroll(kAutoSortScroll, ScrollCode::LineUp);
    d.desktop.inspect([](ui::testing::ScriptedDialog& dlg) { EXPECT_EQ(dlg.text(kAutoSortThreshold), "+60.0℃"); });
    // LineDown brings 60 back to 59. The typed "10" has no effect on the setting, and leaving
    // without confirming does not undo the scrolling.
    d.desktop.scroll(kAutoSortScroll, ScrollCode::LineDown).type(kAutoSortThreshold, "10").click(kAutoSortLeave);
    EXPECT_EQ(d.run(), kAutoSortLeave);
    d.desktop.requireScriptDone();
    EXPECT_EQ(d.settings.sortThreshold, 59.0f);
}

TEST(AutoSortDialog, AFailedCheckKeepsItOpenWithItsNotice)
{
    SortDialog d;
    d.settings.sortEnd = 9;
    // With 10 sensors the last index is 9, so a start of 10 is refused and the dialog stays open
    // for the next attempt.
    d.desktop.type(kAutoSortStart, "10").click(kAutoSortConfirm).expectMessage(" 起始序号输入超范围!", "系统提示");
    // The start 3 passes and is stored at once. The end 12 is then replaced by 9, and the edit is
    // rewritten to show it.
    d.desktop.type(kAutoSortStart, "3").type(kAutoSortEnd, "12").click(kAutoSortConfirm);
    d.desktop.expectMessage(" 终止序号输入超范围!,系统将设定其为: 终止序号!", "系统提示");
    d.desktop.inspect([](ui::testing::ScriptedDialog& dlg) { EXPECT_EQ(dlg.text(kAutoSortEnd), " 9"); });
    d.desktop.type(kAutoSortEnd, "x").click(kAutoSortConfirm).expectMessage(" 字符输入错误!", "系统提示");
    d.desktop.closeBox();
    // The close box returns the same id as the leave button, so callers need not tell the two
    // apart.
    EXPECT_EQ(d.run(), kAutoSortLeave);
    d.desktop.requireScriptDone();
    // The 3 comes from the second attempt, whose end was refused. Closing the dialog does not take
    // it back.
    EXPECT_EQ(d.settings.sortStart, 3);
    EXPECT_EQ(d.settings.sortEnd, 9);
}

// A stand-in for the data display with the controls the numbering buttons use.
ui::DialogTemplate numberingControls()
{
    ui::DialogTemplate t{111, "test", 306, 206};
    t.add(numbering_ids::kIdList, ui::ControlKind::ListBox, "", {0, 0, 100, 100}, ui::kNotify);
    // This list allows several selections because each triggered sensor is highlighted in it,
    // while the id list follows one sensor at a time.
    t.add(numbering_ids::kValueList, ui::ControlKind::ListBox, "", {100, 0, 200, 100}, ui::kNotify | ui::kMultiSelect);
    t.add(numbering_ids::kNewNumber, ui::ControlKind::Edit, "", {0, 110, 40, 120});
    t.add(numbering_ids::kIndex, ui::ControlKind::Edit, "", {0, 130, 40, 140}, ui::kReadOnly);
    // The ids of the three buttons are repeated as plain numbers in HandRig::run and in the
    // scripts, so they have to be changed together.
    t.add(1070, ui::ControlKind::Button, "编号设定", {50, 110, 90, 120});
    t.add(1071, ui::ControlKind::Button, "编号取消", {100, 110, 140, 120});
    t.add(1023, ui::ControlKind::Button, "退  出", {150, 110, 190, 120});
    return t;
}

// Three sensors whose loaded and edited numbers equal their index, so sensor 1 starts as
// "01(01)->28 " and nothing is marked. The test queues its script, then run() shows the controls
// and passes button presses to the functions under test.
struct HandRig {
    HandRig()
    {
        for (int i = 0; i < 3; ++i) {
            tables->idListText[static_cast<size_t>(i)] = twoDigits(i) + "(0" + std::to_string(i) + ")->28 ";
            // Loaded and edited numbers start out equal, so a later difference can only come from
            // the buttons or the automatic step.
            tables->loadedNumbers[static_cast<size_t>(i)] = tables->editedNumbers[static_cast<size_t>(i)] =
                static_cast<uint8_t>(i);
        }
    }
    // Blocks until button 1023 ends the dialog, so the whole script, that click included, must be
    // queued before the call. An empty atInit is skipped.
    void run(const std::function<void(ui::Dialog&)>& atInit = {})
    {
        desktop.runModal(numberingControls(), [&](ui::Dialog& dlg, const ui::Event& e) {
            if (e.kind == ui::EventKind::Init) {
                // Both lists are filled before atInit runs, because the numbering step rewrites
                // and selects existing lines.
                for (int i = 0; i < 3; ++i)
                    dlg.listAdd(numbering_ids::kIdList, tables->idListText[static_cast<size_t>(i)]);
                for (int i = 0; i < 3; ++i)
                    dlg.listAdd(numbering_ids::kValueList, "value");
                if (atInit)
                    atInit(dlg);
            } else if (e.kind == ui::EventKind::Command && e.id == 1070) {
                // Both buttons are told to act on sensor 1, whatever line is selected in the list.
                setNumberButton(dlg, *tables, 1);
            } else if (e.kind == ui::EventKind::Command && e.id == 1071) {
                cancelNumberButton(dlg, *tables, 1);
            } else if (e.kind == ui::EventKind::Command && e.id == 1023) {
                dlg.end(1023);
            }
        });
    }
    platform::VirtualClock clock;
    ui::testing::ScriptedDesktop desktop{clock};
    std::unique_ptr<SensorTables> tables = std::make_unique<SensorTables>();
};

TEST(HandNumbering, SetRefuseAndCancelOnTheSelectedSensor)
{
    HandRig r;
    r.desktop.type(numbering_ids::kNewNumber, "65").click(1070).expectMessage(" 字符输入超范围(0~64)! ", "系统提示");
    // A refused entry is replaced by the sensor's present number, so the edit does not keep the
    // 65.
    r.desktop.inspect([](ui::testing::ScriptedDialog& dlg) { EXPECT_EQ(dlg.text(numbering_ids::kNewNumber), "01"); });
    r.desktop.type(numbering_ids::kNewNumber, "x").click(1070).expectMessage(" 字符输入错误!", "系统提示");
    // 64 is the highest number accepted, one below the value refused above.
    r.desktop.type(numbering_ids::kNewNumber, "64").click(1070);
    r.desktop.inspect([](ui::testing::ScriptedDialog& dlg) {
        EXPECT_EQ(dlg.lines(numbering_ids::kIdList)[1], "01(01)->28 --64");
        EXPECT_EQ(dlg.listSelection(numbering_ids::kIdList), 1);
    });
    r.desktop.click(1071);
    r.desktop.inspect([](ui::testing::ScriptedDialog& dlg) {
        // Cancelling puts back both the line without its suffix and the number 01 in the edit.
        EXPECT_EQ(dlg.lines(numbering_ids::kIdList)[1], "01(01)->28 ");
        EXPECT_EQ(dlg.text(numbering_ids::kNewNumber), "01");
    });
    r.desktop.click(1023);
    r.run();
    r.desktop.requireScriptDone();
    EXPECT_EQ(r.tables->numberChanged[1], 0);
    // The four button presses leave two beeps in all, and their order counts as well as their
    // kinds.
    EXPECT_EQ(r.desktop.beeps(), (std::vector<ui::BeepKind>{ui::BeepKind::Default, ui::BeepKind::Question}));
}

TEST(AutoNumberingStep, ShowsTheNumberHandedOutAndFollowsTheSensor)
{
    HandRig r;
    r.tables->autoSort.autoSortEnabled = true;
    r.tables->autoSort.sortStart = 1;
    // Has to follow the settings above: with the numbering enabled and the start at 1, the first
    // number to be handed out is 01.
    startSortRefresh(*r.tables);
    std::vector<AutoSortOutcome> outcomes;
    r.desktop.inspect([](ui::testing::ScriptedDialog& dlg) {
        EXPECT_EQ(dlg.lines(numbering_ids::kIdList)[0], "00(00)->28 ");  // below the start: no number
        // Sensor 2 gets the first number, 01, because sensor 0 is below the start and sensor 1
        // stays cold at 20.0.
        EXPECT_EQ(dlg.lines(numbering_ids::kIdList)[2], "02(02)->28 --01");
        // Sensor 0 is highlighted although it gets no number, since the highlight depends only on
        // the crossing.
        EXPECT_EQ(dlg.listSelections(numbering_ids::kValueList), (std::vector<int>{0, 2}));
        EXPECT_EQ(dlg.listSelection(numbering_ids::kIdList), 2);
        EXPECT_EQ(dlg.text(numbering_ids::kNewNumber), "01");
        EXPECT_EQ(dlg.text(numbering_ids::kIndex), "02");  // both edits from the sensor followed
    });
    r.desktop.click(1023);
    ModuleRecord sensorModule;
    sensorModule.typeCode = 0x80;
    ModuleRecord ituModule;
    ituModule.modelCode = 6243;
    ituModule.typeCode = 0x88;
    r.run([&](ui::Dialog& dlg) {
        outcomes.push_back(autoNumberUnit(dlg, sensorModule, *r.tables, 0, 40.0f, 0));
        outcomes.push_back(autoNumberUnit(dlg, sensorModule, *r.tables, 1, 20.0f, outcomes.back().topLine));
        // At 40.0 this reading would give 01 to sensor 1 if the module were not ruled out, and
        // sensor 2 would end up with 02. The outcome still carries a top line for the next call.
        outcomes.push_back(autoNumberUnit(dlg, ituModule, *r.tables, 1, 40.0f, outcomes.back().topLine));  // not applied
        outcomes.push_back(autoNumberUnit(dlg, sensorModule, *r.tables, 2, 40.0f, outcomes.back().topLine));
    });
    r.desktop.requireScriptDone();
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_FALSE(outcomes[2].triggered);
    EXPECT_EQ(outcomes[3].topLine, 2);
    EXPECT_EQ(r.tables->sortFollowIndex, 2);
    // Two sensors cross but only one number is handed out, and there is one beep.
    EXPECT_EQ(r.desktop.beeps(), (std::vector<ui::BeepKind>{ui::BeepKind::Default}));
}

}  // namespace
}  // namespace rxq
