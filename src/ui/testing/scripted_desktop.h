#pragma once
// The scripted desktop: a window system in which the test is the operator.
//
// Before running the code under test, the test queues what the operator does, in order: clicks on
// control ids, text typed into edits, list lines and combo entries chosen, scroll bar codes, the
// close box, menu commands and mouse clicks on the main window, waits on the virtual clock, and the
// message boxes it expects with the answer it gives. The queue is global: each action applies to
// whatever is on screen when it is reached (the topmost modal dialog, or the main window when no
// dialog is open). `onScreen(id)` checks which dialog is on top before the actions that follow.
//
// Timers run on the virtual clock. Before each action the timers already due fire; when a dialog
// has nothing left to do but has timers, the clock jumps to the next due timer. A timer's handler
// is never re-entered: a tick that falls due while it runs is delivered after it returns.
//
// Failures are thrown as ScriptError with an account of what was on screen, so a gtest shows a clear
// message: an unexpected message box (its text and caption), a dialog left waiting with nothing more
// to do, an action aimed at a disabled, hidden or missing control or at the wrong dialog, a menu
// command that is disabled, actions left over when the program quits.
//
// Posted commands reach the main window after the current handler, once no modal dialog is open
// (as they reach it after the dialog that posted them has ended); then come pending paints, then
// timers. The main window's client area (its canvas) is the window size less 8 x 46 pixels of
// frame, caption and menu bar: 792 x 554 for 800 x 600.
//
// Notifications: clicks send kClicked; typing sends kEditChange (the procedure's own setText sends
// nothing); list boxes report kSelChange and kDblClick only with kNotify; combo boxes always report
// kSelChange.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "ui/desktop.h"
#include "ui/testing/raster_canvas.h"

namespace ui::testing {

// Events built field by field: brace lists that leave fields out draw warnings.
inline Event makeEvent(EventKind kind, int id = 0, int code = 0, ScrollCode scroll = ScrollCode::EndScroll)
{
    Event e;
    e.kind = kind;
    e.id = id;
    e.code = code;
    e.scroll = scroll;
    return e;
}

inline WindowEvent makeWindowEvent(WindowEventKind kind, int id = 0, Point pos = {}, MouseButton button = MouseButton::Left)
{
    WindowEvent e;
    e.kind = kind;
    e.id = id;
    e.pos = pos;
    e.button = button;
    return e;
}

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the scripted desktop keeps of one control; read back by tests.
struct ControlState {
    ControlTemplate tpl;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    std::string text;                // buttons, labels, edits, the edit part of combo boxes
    std::string toolTip;
    std::vector<std::string> lines;  // list box lines, combo box items
    std::vector<bool> selected;      // list boxes: per line
    int selection = -1;              // list boxes (single) and combo boxes
    int current = -1;                // list boxes: the line last clicked or chosen by listSelect
    int topIndex = 0;
    int scrollMin = 0;
    int scrollMax = 100;
    int scrollPos = 0;
    int progress = 0;     // progress bars
    int progressMax = 0;
    Image image;
};

class ScriptedDesktop;

// A modal dialog of the scripted desktop. It stays readable after it has ended
// (ScriptedDesktop::dialogs()).
class ScriptedDialog final : public Dialog {
public:
    ScriptedDialog(ScriptedDesktop& desktop, const DialogTemplate& tpl, DialogProc proc);

    // Dialog
    Desktop& desktop() override;
    int templateId() const override { return tpl_.id; }
    void end(int result) override;
    void show(int id, bool visible) override;
    void enable(int id, bool enabled) override;
    bool isEnabled(int id) const override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void setText(int id, std::string_view utf8) override;
    std::string text(int id) const override;
    void setFocus(int id) override;
    void setImage(int id, const Image& image) override;
    void setCaption(std::string_view utf8) override;
    void setToolTip(int id, std::string_view utf8) override;
    void listClear(int id) override;
    int listAdd(int id, std::string_view line) override;
    void listInsert(int id, int index, std::string_view line) override;
    void listDelete(int id, int index) override;
    int listCount(int id) const override;
    std::string listLine(int id, int index) const override;
    int listSelection(int id) const override;
    int listCurrent(int id) const override;
    void listSelect(int id, int index) override;
    std::vector<int> listSelections(int id) const override;
    void listSetSelected(int id, int index, bool selected) override;
    int listTopIndex(int id) const override;
    void listSetTopIndex(int id, int index) override;
    void comboClear(int id) override;
    int comboAdd(int id, std::string_view item) override;
    int comboCount(int id) const override;
    int comboSelection(int id) const override;
    void comboSelect(int id, int index) override;
    void setScrollRange(int id, int min, int max) override;
    void setScrollPos(int id, int pos) override;
    int scrollPos(int id) const override;
    void setTimer(int timerId, int periodMs) override;
    void killTimer(int timerId) override;
    void setProgress(int id, int value, int maximum) override;
    void repaint() override { ++repaints_; }

    // Read-back.
    const std::string& caption() const { return caption_; }
    bool isVisible(int id) const { return control(id).visible; }
    const ControlState& control(int id) const;
    std::vector<std::string> lines(int id) const { return control(id).lines; }  // list lines or combo items
    const std::string& toolTip(int id) const { return control(id).toolTip; }
    int focus() const { return focus_; }
    bool ended() const { return ended_; }
    int result() const { return result_; }
    int repaints() const { return repaints_; }
    // Every control with its kind, id, state and text, and the lines of lists: the account a
    // failure shows.
    std::string describe() const;

    // Used by the desktop while the dialog runs.
    void deliver(const Event& e);
    // The operator's click on a radio button: it is checked, the others of its group are not.
    void checkRadio(int id);
    ControlState& mutableControl(int id);
    const DialogProc& proc() const { return proc_; }

private:
    ControlState& at(int id, const char* what);
    const ControlState& at(int id, const char* what) const;

    ScriptedDesktop& desktop_;
    DialogTemplate tpl_;
    DialogProc proc_;
    std::string caption_;
    std::vector<ControlState> controls_;
    int focus_ = -1;
    bool ended_ = false;
    int result_ = 0;
    int repaints_ = 0;
};

// A message box as it was shown, with the answer the script gave.
struct ShownMessage {
    MessageBox box;
    Answer answer = Answer::Ok;
};

class ScriptedMainWindow;

// One queued step of the script.
struct ScriptAction {
    enum class Kind {
        OnScreen, Click, Type, ChooseLine, DoubleClickLine, ChooseItem, Scroll, CloseBox,
        Menu, MouseDown, DoubleClick, NetReady, Wait, WaitUntil, Inspect, InspectMain, Expect,
    };
    Kind kind = Kind::Click;
    int expectDialog = -1;  // -1: whatever is on screen; 0: the main window
    int id = 0;
    int index = 0;
    Point pos;
    MouseButton button = MouseButton::Left;
    ScrollCode code = ScrollCode::EndScroll;
    std::string text;
    std::string caption;
    std::optional<Icon> icon;
    Answer answer = Answer::Ok;
    int64_t ms = 0;
    std::function<bool()> until;
    std::function<void(ScriptedDialog&)> look;
    std::function<void(ScriptedMainWindow&)> lookMain;
    std::string describe() const;
};

class ScriptedDesktop final : public Desktop, public Application {
public:
    explicit ScriptedDesktop(platform::VirtualClock& clock);
    ~ScriptedDesktop() override;

    // --- The script (all return *this so a script reads as one statement). ---
    // Fails at once when the dialog on top is not `dialogId` (0: the main window, no dialog open).
    ScriptedDesktop& onScreen(int dialogId);
    // Names the dialog the action queued last is meant for: `click(214).in(1008)` fails clearly
    // when another dialog is on top when the click comes.
    ScriptedDesktop& in(int dialogId);
    // Dialog: a button, radio button or check box (auto behaviour, then the command). Main window: one
    // of its client-area buttons.
    ScriptedDesktop& click(int controlId);
    // Replaces the text of an edit or editable combo box as typed (upper-case edits get upper case),
    // then sends kEditChange.
    ScriptedDesktop& type(int controlId, std::string_view utf8);
    // List box: selects the line (multi-select lists toggle it); kSelChange with kNotify.
    ScriptedDesktop& chooseLine(int listId, int index);
    // List box: selects the line and double-clicks it (kSelChange, kDblClick with kNotify).
    ScriptedDesktop& doubleClickLine(int listId, int index);
    // Combo box: selects the entry, then kSelChange.
    ScriptedDesktop& chooseItem(int comboId, int index);
    // Scroll bar: a Scroll event with the code; `pos` is the thumb position of Thumb* codes.
    ScriptedDesktop& scroll(int barId, ScrollCode code, int pos = 0);
    // The close box of the dialog on top, or of the main window.
    ScriptedDesktop& closeBox();
    // Main window: a menu command (fails when the item is disabled) and mouse actions.
    ScriptedDesktop& menu(int command);
    ScriptedDesktop& mouseDown(int x, int y, MouseButton button = MouseButton::Left);
    ScriptedDesktop& doubleClick(int x, int y);
    // Main window: the sockets layer reports readable data.
    ScriptedDesktop& netReady();
    // Lets `ms` of virtual time pass, firing the timers that fall due.
    ScriptedDesktop& waitMs(int64_t ms);
    // Fires timers in order until `done` holds; fails when `boundMs` of virtual time pass first, or
    // when no timer is left to fire.
    ScriptedDesktop& waitUntil(std::function<bool()> done, int64_t boundMs = 600000, std::string what = {});
    // Runs `look` on the dialog on top (for checks in the middle of a dialog's life).
    ScriptedDesktop& inspect(std::function<void(ScriptedDialog&)> look);
    // Runs `look` on the main window.
    ScriptedDesktop& inspectMain(std::function<void(ScriptedMainWindow&)> look);
    // The next message box: its text must contain `textPart`; the caption, when not empty, and the
    // icon, when given, must match. It is answered with `answer`.
    ScriptedDesktop& expectMessage(std::string textPart, std::string caption = {},
                                   std::optional<Icon> icon = std::nullopt, Answer answer = Answer::Ok);

    // Actions not yet used, described; empty when the script was played through.
    std::vector<std::string> pending() const;
    // Throws ScriptError when actions are left over.
    void requireScriptDone() const;

    // --- Read-back. ---
    const std::vector<ShownMessage>& messages() const { return messages_; }
    const std::vector<BeepKind>& beeps() const { return beeps_; }
    int waitCursorDepth() const { return waitCursor_; }
    int waitCursorPushes() const { return waitCursorPushes_; }
    // Every text a wait notice showed, in order; whether one is up now.
    const std::vector<std::string>& waitNotices() const { return waitNotices_; }
    bool waitShown() const { return waitShown_; }
    // Every dialog run so far, in the order they were opened, readable after they ended.
    const std::vector<std::unique_ptr<ScriptedDialog>>& dialogs() const { return dialogs_; }
    // The last dialog with this template id; throws when none was opened.
    const ScriptedDialog& lastDialog(int dialogId) const;
    // The dialog on top, or null.
    ScriptedDialog* topDialog() { return stack_.empty() ? nullptr : stack_.back(); }
    ScriptedMainWindow* scriptedMainWindow() { return main_.get(); }
    // What is on screen now, as a failure reports it.
    std::string describeScreen() const;
    void setScreenSize(int width, int height)
    {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    platform::VirtualClock& clock() { return clock_; }

    // --- Desktop ---
    int runModal(const DialogTemplate& dialog, DialogProc proc) override;
    Answer message(const MessageBox& box) override;
    void beep(BeepKind kind) override { beeps_.push_back(kind); }
    void pushWaitCursor() override;
    void popWaitCursor() override;
    int screenWidth() const override { return screenWidth_; }
    int screenHeight() const override { return screenHeight_; }
    MainWindow* mainWindow() override;
    void showWait(std::string_view text) override
    {
        waitShown_ = true;
        waitNotices_.emplace_back(text);
    }
    void endWait() override { waitShown_ = false; }

    // --- Application ---
    Desktop& desktop() override { return *this; }
    // Delivers Create and a first Paint, then plays the script until quit() or the close of the
    // window (returns the exit code) or until the script runs out (returns kScriptExhausted).
    // Throws ScriptError when actions are left over after quit.
    int run(const MainWindowSetup& setup, WindowProc proc) override;
    static constexpr int kScriptExhausted = -1;

    // --- Used by the scripted windows. ---
    struct Timer {
        ScriptedDialog* dialog = nullptr;  // null: the main window
        int id = 0;
        int periodMs = 0;
        int64_t dueMs = 0;
        bool running = false;
        bool alive = true;
    };
    void setTimer(ScriptedDialog* dialog, int id, int periodMs);
    void killTimer(ScriptedDialog* dialog, int id);
    void killTimersOf(ScriptedDialog* dialog);

private:
    using Action = ScriptAction;
    friend class ScriptedMainWindow;
    ScriptedDesktop& queue(Action a);
    void runLoop(ScriptedDialog* dialog);  // dialog null: the main loop
    bool loopEnded(ScriptedDialog* dialog) const;
    bool deliverPending(ScriptedDialog* dialog);
    void perform(ScriptedDialog* dialog, Action& a);
    void checkOnScreen(ScriptedDialog* dialog, int expected, const Action& a) const;
    // The operator's hand on a dialog (scripted_operator.cpp): the close box, or an action on one
    // control, handed to the function of the control's kind.
    void performOnDialog(ScriptedDialog& d, Action& a);
    void actOnButton(ScriptedDialog& d, ControlState& c, const Action& a);
    void actOnRadioButton(ScriptedDialog& d, ControlState& c, const Action& a);
    void actOnCheckBox(ScriptedDialog& d, ControlState& c, const Action& a);
    void actOnEdit(ScriptedDialog& d, ControlState& c, const Action& a);
    void actOnListBox(ScriptedDialog& d, ControlState& c, const Action& a);
    void actOnComboBox(ScriptedDialog& d, ControlState& c, const Action& a);
    void actOnScrollBar(ScriptedDialog& d, ControlState& c, const Action& a);
    // Fails unless `takes` (the control's kind takes the action) and the control is enabled and
    // visible.
    void mustTake(const ControlState& c, const Action& a, bool takes) const;
    void lineInRange(const ControlState& c, const Action& a) const;
    void typeInto(ControlState& c, const Action& a) const;
    void performOnMain(Action& a);
    Timer* nextTimer();
    bool fireDueTimer();
    void fire(Timer& t);
    void advanceTo(int64_t ms);
    void waitFor(ScriptedDialog* dialog, const Action& a);
    [[noreturn]] void fail(const std::string& why) const;

    platform::VirtualClock& clock_;
    std::vector<Action> actions_;
    size_t next_ = 0;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<ShownMessage> messages_;
    std::vector<BeepKind> beeps_;
    int waitCursor_ = 0;
    int waitCursorPushes_ = 0;
    std::vector<std::string> waitNotices_;
    bool waitShown_ = false;
    int screenWidth_ = 1024;
    int screenHeight_ = 768;
    std::vector<std::unique_ptr<ScriptedDialog>> dialogs_;
    std::vector<ScriptedDialog*> stack_;
    std::unique_ptr<ScriptedMainWindow> main_;
};

// The main window of the scripted desktop.
class ScriptedMainWindow final : public MainWindow {
public:
    ScriptedMainWindow(ScriptedDesktop& desktop, const MainWindowSetup& setup, WindowProc proc);

    // MainWindow
    Desktop& desktop() override { return desktop_; }
    void setTitle(std::string_view utf8) override { title_ = utf8; }
    std::string title() const override { return title_; }
    void enableMenu(int command, bool enabled) override;
    bool isMenuEnabled(int command) const override;
    void redrawMenuBar() override { ++menuRedraws_; }
    Canvas& canvas() override { return canvas_; }
    Rect clientRect() const override { return {0, 0, canvas_.width(), canvas_.height()}; }
    void invalidate() override { paintPending_ = true; }
    void paintNow() override;
    void postCommand(int command) override { posted_.push_back(command); }
    void setTimer(int timerId, int periodMs) override { desktop_.setTimer(nullptr, timerId, periodMs); }
    void killTimer(int timerId) override { desktop_.killTimer(nullptr, timerId); }
    void addButton(int id, std::string_view utf8, const Rect& pixels) override;
    void removeButton(int id) override;
    bool hasButton(int id) const override;
    void focusButton(int id) override { focusedButton_ = hasButton(id) ? id : focusedButton_; }
    void quit(int exitCode) override;
    void close() override;
    void watchReadable(int fd) override { watchedFd_ = fd; }
    void setToolTips(std::vector<HoverTip> tips) override { tips_ = std::move(tips); }

    // Read-back.
    RasterCanvas& raster() { return canvas_; }
    bool hasMenuItem(int command) const;
    int menuRedraws() const { return menuRedraws_; }
    int watchedFd() const { return watchedFd_; }
    struct Button {
        int id;
        std::string text;
        Rect rect;
    };
    const std::vector<Button>& buttons() const { return buttons_; }
    int focusedButton() const { return hasButton(focusedButton_) ? focusedButton_ : -1; }
    // The hint shown where the pointer rests (the first rectangle holding the point), or "".
    std::string toolTipAt(Point p) const
    {
        for (const auto& t : tips_)
            if (t.rect.contains(p))
                return t.text;
        return {};
    }
    const std::vector<HoverTip>& toolTips() const { return tips_; }
    bool quitRequested() const { return quit_.has_value(); }
    bool closed() const { return closed_; }
    std::string describe() const;

    // Used by the desktop.
    void deliver(const WindowEvent& e);
    bool takePaint();
    std::optional<int> takePosted();
    std::optional<int> exitCode() const { return quit_; }

private:
    struct MenuState {
        int command;
        std::string text;
        bool enabled;
    };
    ScriptedDesktop& desktop_;
    WindowProc proc_;
    std::string title_;
    std::vector<MenuState> menu_;
    RasterCanvas canvas_;
    std::vector<Button> buttons_;
    std::vector<HoverTip> tips_;
    std::vector<int> posted_;
    bool paintPending_ = false;
    std::optional<int> quit_;
    bool closed_ = false;
    bool closing_ = false;
    int menuRedraws_ = 0;
    int watchedFd_ = -1;
    int focusedButton_ = -1;
};

}  // namespace ui::testing
