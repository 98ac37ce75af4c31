// The scripted operator: what a dialog or main-window test relies on.
#include <gtest/gtest.h>

#include "ui/testing/scripted_desktop.h"

namespace {

using namespace ui;
using ui::testing::ScriptedDesktop;
using ui::testing::ScriptError;

DialogTemplate radioDialog()
{
    // Three radio groups: 1-2 and 3-4 open with kGroupStart, while 5-6 are set apart only by the
    // group box before them. Button 9 is the usual way out, and 10 exists to be disabled.
    DialogTemplate t{.id = 500, .caption = "radios", .width = 100, .height = 60, .controls = {}};
    t.add(1, ControlKind::RadioButton, "A", {}, kGroupStart);
    t.add(2, ControlKind::RadioButton, "B", {});
    t.add(3, ControlKind::RadioButton, "X", {}, kGroupStart | kPushLike);
    t.add(4, ControlKind::RadioButton, "Y", {}, kPushLike);
    t.add(-1, ControlKind::GroupBox, "frame", {});
    t.add(5, ControlKind::RadioButton, "P", {});
    t.add(6, ControlKind::RadioButton, "Q", {});
    t.add(9, ControlKind::Button, "end", {});
    t.add(10, ControlKind::Button, "off", {}, kDisabled);
    return t;
}

DialogProc endOn(int id)
{
    // The control's id doubles as the dialog's result, so runModal() returns it; other events are
    // ignored, and a click elsewhere leaves the dialog open.
    return [id](Dialog& d, const Event& e) {
        if (e.kind == EventKind::Command && e.id == id)
            d.end(id);
    };
}

TEST(ScriptedDesktop, RadioClicksStayInsideTheirGroup)
{
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    // The script is queued first and played once runModal() starts. The clicks on 2 and 4 come
    // after the one on 6, so 6 staying checked shows that neither of them reaches into the third
    // group.
    desk.click(1).click(3).click(6).click(2).click(4).click(9);
    EXPECT_EQ(desk.runModal(radioDialog(), endOn(9)), 9);
    const auto& d = desk.lastDialog(500);
    const std::vector<bool> expected{false, true, false, true, false, true};
    // Ids start at 1 and the vector at 0, hence id - 1.
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(d.isChecked(id), expected[size_t(id - 1)]) << "radio " << id;
}

TEST(ScriptedDesktop, TimerHandlerIsNeverReenteredAndLateTickFollows)
{
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    int depth = 0, maxDepth = 0, ticks = 0;
    std::vector<int64_t> tickTimes;
    auto proc = [&](Dialog& d, const Event& e) {
        if (e.kind == EventKind::Init)
            d.setTimer(7, 10);
        if (e.kind != EventKind::Timer)
            return;
        // depth rises on entry and falls on exit, so a tick delivered from inside the sleep below
        // would push maxDepth to 2.
        maxDepth = std::max(maxDepth, ++depth);
        tickTimes.push_back(clock.nowMs());
        // The first tick at 10 sleeps until 45, past the times 20, 30 and 40. Those collapse into
        // a single late tick at 45, which sleeps until 80, where the third one runs.
        clock.sleepMs(35);  // a blocking exchange longer than the period
        if (++ticks == 3)
            d.end(1);
        --depth;
    };
    // Keeps the script occupied until the third tick; the handler, not the operator, ends this
    // dialog.
    desk.waitUntil([&] { return ticks == 3; }, 1000);
    desk.runModal(radioDialog(), proc);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(tickTimes, (std::vector<int64_t>{10, 45, 80}));
}

TEST(ScriptedDesktop, WaitsLetTimersRunAndAnIdleDialogRunsOnItsTimers)
{
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    int ticks = 0, ticksAtClick = -1;
    // With a period of 10 ms, the 25 ms wait lets the ticks at 10 and 20 run before the click.
    // After the click the script is empty, yet the dialog lives on because a timer is still armed,
    // and it ends at the fifth tick, at 50.
    desk.waitMs(25).click(1);
    desk.runModal(radioDialog(), [&](Dialog& d, const Event& e) {
        if (e.kind == EventKind::Init)
            d.setTimer(101, 10);
        if (e.kind == EventKind::Command)
            ticksAtClick = ticks;
        if (e.kind != EventKind::Timer)
            return;
        // The timer is stopped on each tick and armed again only when more are wanted, so every
        // period counts from the end of the handler.
        d.killTimer(101);
        if (++ticks == 5)
            d.end(101);
        else
            d.setTimer(101, 10);
    });
    EXPECT_EQ(ticksAtClick, 2);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(clock.nowMs(), 50);
}

TEST(ScriptedDesktop, UnexpectedMessageBoxFailsWithItsTextAndCaption)
{
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    // The click makes the handler raise a box that the script does not announce with
    // expectMessage().
    desk.click(9);
    auto proc = [](Dialog& d, const Event& e) {
        if (e.kind == EventKind::Command)
            d.desktop().message({"端口不存在\r\n请重新设置!", "错误提示", Icon::Warning, Buttons::Ok});
    };
    // The error is thrown inside the handler's message() call and must travel out through
    // runModal(). Its text has to carry the box's text and caption and the dialog it appeared
    // over, so that a failing test can be understood from the log alone.
    try {
        desk.runModal(radioDialog(), proc);
        FAIL() << "no failure";
    } catch (const ScriptError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("unexpected message box"), std::string::npos) << what;
        EXPECT_NE(what.find("端口不存在"), std::string::npos) << what;
        EXPECT_NE(what.find("错误提示"), std::string::npos) << what;
        EXPECT_NE(what.find("dialog 500"), std::string::npos) << what;
    }
}

TEST(ScriptedDesktop, ExpectedMessageBoxIsAnsweredAndLogged)
{
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    // Starts at a value other than the scripted answer, so the No checked below can only have come
    // from message().
    Answer got = Answer::Ok;
    // The expected text is a fragment: 再试 is found inside 是否再试一次?. The expectation follows the
    // click that triggers the box.
    desk.click(9).expectMessage("再试", "系统提示", Icon::Question, Answer::No);
    desk.runModal(radioDialog(), [&](Dialog& d, const Event& e) {
        if (e.kind != EventKind::Command)
            return;
        got = d.desktop().message({"是否再试一次?", "系统提示", Icon::Question, Buttons::YesNo});
        d.end(0);
    });
    EXPECT_EQ(got, Answer::No);
    ASSERT_EQ(desk.messages().size(), 1u);
    EXPECT_EQ(desk.messages()[0].box.caption, "系统提示");
}

// Each of these scripts is wrong for the dialog on screen and must fail with the reason named.
TEST(ScriptedDesktop, ScriptMistakesFailWithAnAccount)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedDesktop&)> script;
        const char* reason;
    };
    // endOn(9) ends the dialog only on control 9. The click on 1 therefore leaves it open with an
    // empty script and no timer, which would wait forever without the failure. in() qualifies the
    // action before it, so click(9).in(1009) fails although 500 does have a control 9.
    const Case cases[] = {
        {"nothing more to do", [](ScriptedDesktop& d) { d.click(1); }, "waiting for the operator"},
        {"disabled control", [](ScriptedDesktop& d) { d.click(10); }, "is disabled"},
        {"missing control", [](ScriptedDesktop& d) { d.click(77); }, "has no control 77"},
        {"wrong dialog", [](ScriptedDesktop& d) { d.onScreen(1008); }, "expected dialog 1008"},
        {"click meant for another dialog", [](ScriptedDesktop& d) { d.click(9).in(1009); }, "expected dialog 1009"},
        {"box that never came", [](ScriptedDesktop& d) { d.expectMessage("x"); }, "none came"},
        {"menu in a dialog", [](ScriptedDesktop& d) { d.menu(100); }, "dialog 500 is on screen"},
    };
    // Each case gets a fresh clock and desktop, so actions left over from one failed script cannot
    // reach the next.
    for (const auto& c : cases) {
        platform::VirtualClock clock;
        ScriptedDesktop desk(clock);
        c.script(desk);
        try {
            desk.runModal(radioDialog(), endOn(9));
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const ScriptError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.reason), std::string::npos) << c.name << ":\n" << what;
            // Whatever the reason, the message also describes the screen, recognised here by the
            // dialog's caption.
            EXPECT_NE(what.find("\"radios\""), std::string::npos) << c.name << ": no account of the screen";
        }
    }
}

TEST(ScriptedDesktop, ListsCombosAndEditsAsTheOperatorUsesThem)
{
    DialogTemplate t{.id = 600, .caption = "lists", .width = 100, .height = 60, .controls = {}};
    t.controls.push_back({20, ControlKind::ListBox, "", {}, kNotify});
    t.controls.push_back({21, ControlKind::ListBox, "", {}, kMultiSelect});
    t.controls.push_back({22, ControlKind::DropDownList, "", {}, kNone});
    t.controls.push_back({23, ControlKind::Edit, "", {}, kUpperCase});
    t.controls.push_back({24, ControlKind::Edit, "", {}, kReadOnly});
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    std::vector<std::pair<int, int>> commands;
    // In the multi-select list a click toggles its line: 0 on, 2 on, 0 off leaves only 2. In the
    // single list the double click first moves the selection from 1 to 2, which is why it yields
    // two notifications.
    desk.chooseLine(20, 1).doubleClickLine(20, 2).chooseLine(21, 0).chooseLine(21, 2).chooseLine(21, 0);
    desk.chooseItem(22, 1).type(23, "ab1f").closeBox();
    desk.runModal(t, [&](Dialog& d, const Event& e) {
        if (e.kind == EventKind::Init) {
            // Filling the lists from code sends no notifications; the expected commands below hold
            // only what the operator did.
            for (const char* line : {"a", "b", "c"}) {
                d.listAdd(20, line);
                d.listAdd(21, line);
                d.comboAdd(22, line);
            }
        }
        if (e.kind == EventKind::Command)
            commands.emplace_back(e.id, e.code);
        // closeBox() arrives as a Close event, and the dialog stays up until the handler ends it.
        if (e.kind == EventKind::Close)
            d.end(0);
    });
    const auto& d = desk.lastDialog(600);
    EXPECT_EQ(d.listSelection(20), 2);
    EXPECT_EQ(d.listSelections(21), (std::vector<int>{2}));
    EXPECT_EQ(d.text(22), "b");
    EXPECT_EQ(d.text(23), "AB1F");
    // The multi-select list has no kNotify: it reports nothing.
    const std::vector<std::pair<int, int>> expected{{20, notify::kSelChange},
                                                    {20, notify::kSelChange},
                                                    {20, notify::kDblClick},
                                                    {22, notify::kSelChange},
                                                    {23, notify::kEditChange}};
    // The order counts as well as the content. Typing four characters into 23 gives a single
    // kEditChange.
    EXPECT_EQ(commands, expected);

    // Typing into a read-only edit is a script mistake of its own, so it gets a separate desktop.
    ScriptedDesktop readOnly(clock);
    readOnly.type(24, "x");
    EXPECT_THROW(readOnly.runModal(t, endOn(9)), ScriptError);
}

MainWindowSetup setup()
{
    MainWindowSetup s;
    s.title = "T";
    // The entry with id 0 is a submenu holding 106, so commands are looked up below the top level
    // too.
    s.menu.items = {{100, "open", {}}, {0, "more", {{106, "term", {}}}}, {108, "exit", {}}};
    return s;
}

TEST(ScriptedDesktop, PostedCommandRunsAfterTheDialogThatPostedIt)
{
    platform::VirtualClock clock;
    ScriptedDesktop desk(clock);
    std::vector<std::string> log;
    // in(0) places an action at the main window and in(500) inside the dialog, so the script fails
    // if either is on screen at the wrong moment.
    desk.menu(100).in(0).click(9).in(500).menu(108);
    const int code = desk.run(setup(), [&](MainWindow& w, const WindowEvent& e) {
        if (e.kind == WindowEventKind::Command && e.id == 100) {
            w.desktop().runModal(radioDialog(), [&](Dialog& d, const Event& de) {
                if (de.kind == EventKind::Command) {
                    // Posting only queues the command. 106 must wait until runModal() has returned
                    // and the handler of 100 has finished, hence "dialog ended" before "106" in
                    // the log.
                    w.postCommand(106);
                    log.push_back("posted");
                    d.end(9);
                }
            });
            log.push_back("dialog ended");
        } else if (e.kind == WindowEventKind::Command && e.id == 106) {
            log.push_back("106");
        } else if (e.kind == WindowEventKind::Command && e.id == 108) {
            // close() only raises the Close event; the loop ends with quit(), whose argument run()
            // returns.
            w.close();
        } else if (e.kind == WindowEventKind::Close) {
            log.push_back("close");
            w.close();  // the closing sequence may ask again; it runs once
            w.quit(3);
        }
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "dialog ended", "106", "close"}));
}

TEST(ScriptedDesktop, DisabledMenuCommandFailsAndLeftoverActionsAreReported)
{
    platform::VirtualClock clock;
    ScriptedDesktop disabled(clock);
    disabled.menu(106);
    auto proc = [](MainWindow& w, const WindowEvent& e) {
        // The command is disabled during Create, before the script's first action, so choosing it
        // must throw.
        if (e.kind == WindowEventKind::Create)
            w.enableMenu(106, false);
        if (e.kind == WindowEventKind::Command && e.id == 108)
            w.quit(0);
    };
    EXPECT_THROW(disabled.run(setup(), proc), ScriptError);

    ScriptedDesktop leftover(clock);
    // 108 quits while 100 is still queued: an action that was not carried out is an error even
    // though the window ended normally.
    leftover.menu(108).menu(100);
    EXPECT_THROW(leftover.run(setup(), proc), ScriptError);

    ScriptedDesktop exhausted(clock);
    exhausted.mouseDown(5, 5);
    // The handler ignores the mouse and does not quit, so the script runs dry. Unlike a modal
    // dialog without timers, the main window reports this by a return value and does not throw.
    EXPECT_EQ(exhausted.run(setup(), proc), ScriptedDesktop::kScriptExhausted);
}

}  // namespace
