/*
 * Plays a queued list of operator actions against a program's dialogs and main window, on a
 * virtual clock and without a real screen. The builder calls fill actions_, and next_ marks the
 * first action not yet played. run() and runModal() each enter runLoop(), which delivers pending
 * work and due timers before it takes the next action; a handler that opens a dialog nests another
 * loop that goes on from the same next_. Message boxes run no loop: message() answers them at once
 * from an expectation that must be next in the script. A mismatch ends in fail(), which throws
 * with the screen and the remaining script.
 */
#include "ui/testing/scripted_desktop.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "ui/radio_groups.h"

namespace ui::testing {

namespace {

// How long a dialog may run on its own timers after the script has nothing more for it: beyond
// this it is taken to be waiting for an operator who will never come.
constexpr int64_t kIdleTimerBoundMs = 600000;

const char* answerName(Answer a)
{
    switch (a) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
    }
    return "?";
}

const char* iconName(Icon i)
{
    switch (i) {
    case Icon::None: return "none";
    case Icon::Warning: return "warning";
    case Icon::Question: return "question";
    case Icon::Information: return "information";
    case Icon::Error: return "error";
    }
    return "?";
}

// message() uses this to refuse a scripted answer the box has no button for, such as Yes on an
// OkCancel box.
bool answerFits(Buttons b, Answer a)
{
    switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
    }
    return false;
}

std::string describeBox(const MessageBox& box)
{
    return "\"" + box.text + "\" caption \"" + box.caption + "\" icon " + iconName(box.icon);
}

}  // namespace

std::string ScriptAction::describe() const
{
    std::ostringstream out;
    switch (kind) {
    case Kind::OnScreen: out << "on screen: dialog " << id; break;
    case Kind::Click: out << "click " << id; break;
    case Kind::Type: out << "type \"" << text << "\" into " << id; break;
    case Kind::ChooseLine: out << "choose line " << index << " of list " << id; break;
    case Kind::DoubleClickLine: out << "double-click line " << index << " of list " << id; break;
    case Kind::ChooseItem: out << "choose item " << index << " of combo " << id; break;
    case Kind::Scroll: out << "scroll bar " << id << " code " << int(code) << " pos " << index; break;
    case Kind::CloseBox: out << "close box"; break;
    case Kind::Menu: out << "menu command " << id; break;
    case Kind::MouseDown: out << "mouse down at (" << pos.x << "," << pos.y << ")"; break;
    case Kind::DoubleClick: out << "double click at (" << pos.x << "," << pos.y << ")"; break;
    case Kind::NetReady: out << "network data ready"; break;
    case Kind::Wait: out << "wait " << ms << " ms"; break;
    case Kind::WaitUntil: out << "wait until " << (text.empty() ? "condition" : text); break;
    case Kind::Inspect: out << "inspect the dialog"; break;
    case Kind::InspectMain: out << "inspect the main window"; break;
    // The expected icon is not named here; message() adds it when it reports a mismatch.
    case Kind::Expect:
        out << "expect message box containing \"" << text << "\"";
        if (!caption.empty())
            out << " caption \"" << caption << "\"";
        out << ", answer " << answerName(answer);
        break;
    }
    return out.str();
}

ScriptedDesktop::ScriptedDesktop(platform::VirtualClock& clock) : clock_(clock) {}
ScriptedDesktop::~ScriptedDesktop() = default;

// --- Script ---

ScriptedDesktop& ScriptedDesktop::queue(Action a)
{
    actions_.push_back(std::move(a));
    return *this;
}

// Queues a check as a step of its own, whereas in() ties the check to the action queued before it.
ScriptedDesktop& ScriptedDesktop::onScreen(int dialogId)
{
    Action a;
    a.kind = Action::Kind::OnScreen;
    a.id = dialogId;
    return queue(std::move(a));
}
// Changes the action queued last, so it is written after it, as in click(3).in(20). The check is
// made when that action is played. in(0) demands the main window, as checkOnScreen() counts that
// as 0.
ScriptedDesktop& ScriptedDesktop::in(int dialogId)
{
    if (actions_.empty())
        throw ScriptError("in(" + std::to_string(dialogId) + ") follows no action");
    actions_.back().expectDialog = dialogId;
    return *this;
}

ScriptedDesktop& ScriptedDesktop::click(int controlId)
{
    Action a;
    a.kind = Action::Kind::Click;
    a.id = controlId;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::type(int controlId, std::string_view utf8)
{
    Action a;
    a.kind = Action::Kind::Type;
    a.id = controlId;
    a.text = std::string(utf8);
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::chooseLine(int listId, int index)
{
    Action a;
    a.kind = Action::Kind::ChooseLine;
    a.id = listId;
    a.index = index;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::doubleClickLine(int listId, int index)
{
    Action a;
    a.kind = Action::Kind::DoubleClickLine;
    a.id = listId;
    a.index = index;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::chooseItem(int comboId, int index)
{
    Action a;
    a.kind = Action::Kind::ChooseItem;
    a.id = comboId;
    a.index = index;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::scroll(int barId, ScrollCode code, int pos)
{
    Action a;
    a.kind = Action::Kind::Scroll;
    a.id = barId;
    // The position shares the index field with the line and item numbers.
    a.index = pos;
    a.code = code;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::closeBox()
{
    Action a;
    a.kind = Action::Kind::CloseBox;
    return queue(std::move(a));
}
ScriptedDesktop& ScriptedDesktop::menu(int command)
{
    Action a;
    a.kind = Action::Kind::Menu;
    a.id = command;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::mouseDown(int x, int y, MouseButton button)
{
    Action a;
    a.kind = Action::Kind::MouseDown;
    a.pos = {x, y};
    a.button = button;
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::doubleClick(int x, int y)
{
    Action a;
    a.kind = Action::Kind::DoubleClick;
    a.pos = {x, y};
    return queue(std::move(a));
}
ScriptedDesktop& ScriptedDesktop::netReady()
{
    Action a;
    a.kind = Action::Kind::NetReady;
    return queue(std::move(a));
}
ScriptedDesktop& ScriptedDesktop::waitMs(int64_t ms)
{
    Action a;
    a.kind = Action::Kind::Wait;
    a.ms = ms;
    return queue(std::move(a));
}

// The bound is in virtual milliseconds, counted from the moment the action is played. The
// condition is called repeatedly, and `what` only names it in failure texts.
ScriptedDesktop& ScriptedDesktop::waitUntil(std::function<bool()> done, int64_t boundMs, std::string what)
{
    Action a;
    a.kind = Action::Kind::WaitUntil;
    a.text = std::move(what);
    a.ms = boundMs;
    a.until = std::move(done);
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::inspect(std::function<void(ScriptedDialog&)> look)
{
    Action a;
    a.kind = Action::Kind::Inspect;
    a.look = std::move(look);
    return queue(std::move(a));
}

ScriptedDesktop& ScriptedDesktop::inspectMain(std::function<void(ScriptedMainWindow&)> look)
{
    Action a;
    a.kind = Action::Kind::InspectMain;
    a.lookMain = std::move(look);
    return queue(std::move(a));
}

// The text needs to be only a part of the box's text. An empty caption or an absent icon matches
// any. The expectation must directly follow the action whose handling raises the box.
ScriptedDesktop& ScriptedDesktop::expectMessage(std::string textPart, std::string caption, std::optional<Icon> icon,
                                                Answer answer)
{
    Action a;
    a.kind = Action::Kind::Expect;
    a.text = std::move(textPart);
    a.caption = std::move(caption);
    a.icon = icon;
    a.answer = answer;
    return queue(std::move(a));
}

std::vector<std::string> ScriptedDesktop::pending() const
{
    std::vector<std::string> out;
    // An action being played is no longer listed, because runLoop() moves next_ past it before
    // performing it.
    for (size_t i = next_; i < actions_.size(); ++i)
        out.push_back(actions_[i].describe());
    return out;
}

void ScriptedDesktop::requireScriptDone() const
{
    if (next_ < actions_.size())
        fail("the script was not played through");
}

// --- Read-back ---

const ScriptedDialog& ScriptedDesktop::lastDialog(int dialogId) const
{
    // Searches from the newest, so a dialog opened twice yields its latest run. Closed dialogs are
    // found as well, since runModal() leaves them in dialogs_.
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
        if ((*it)->templateId() == dialogId)
            return **it;
    fail("dialog " + std::to_string(dialogId) + " was never opened");
}

std::string ScriptedDesktop::describeScreen() const
{
    std::string out;
    // The topmost dialog comes first and the main window last.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        out += (*it)->describe();
    if (main_)
        out += main_->describe();
    if (out.empty())
        out = "nothing\n";
    return out;
}

void ScriptedDesktop::fail(const std::string& why) const
{
    std::string text = why + "\n--- on screen ---\n" + describeScreen();
    const auto left = pending();
    if (!left.empty()) {
        text += "--- script left ---\n";
        // At most eight actions are printed: with 11 left, eight lines are followed by "... and 3
        // more".
        for (size_t i = 0; i < left.size() && i < 8; ++i)
            text += "  " + left[i] + "\n";
        if (left.size() > 8)
            text += "  ... and " + std::to_string(left.size() - 8) + " more\n";
    }
    throw ScriptError(text);
}

// --- Desktop ---

MainWindow* ScriptedDesktop::mainWindow() { return main_.get(); }

void ScriptedDesktop::pushWaitCursor()
{
    ++waitCursor_;
    // This total is not lowered by popWaitCursor(), so it still tells afterwards that a wait
    // cursor was shown.
    ++waitCursorPushes_;
}

void ScriptedDesktop::popWaitCursor()
{
    // A pop without a push is ignored, which keeps the depth from going below zero.
    if (waitCursor_ > 0)
        --waitCursor_;
}

// Answers within the call, so no timer fires and no action is played while a box is up. Only the
// next action is looked at; an expectation further down the script does not count.
Answer ScriptedDesktop::message(const MessageBox& box)
{
    if (next_ >= actions_.size() || actions_[next_].kind != Action::Kind::Expect)
        fail("unexpected message box " + describeBox(box));
    const Action& a = actions_[next_];
    const bool textOk = box.text.find(a.text) != std::string::npos;
    const bool captionOk = a.caption.empty() || a.caption == box.caption;
    const bool iconOk = !a.icon || *a.icon == box.icon;
    if (!textOk || !captionOk || !iconOk)
        fail("message box " + describeBox(box) + " is not the one expected (" + a.describe() +
             (a.icon ? std::string(", icon ") + iconName(*a.icon) : std::string()) + ")");
    if (!answerFits(box.buttons, a.answer))
        fail(std::string("answer ") + answerName(a.answer) + " does not fit the buttons of message box " + describeBox(box));
    // The expectation is used up only after every check has passed, so a failure above still lists
    // it in the script left.
    ++next_;
    messages_.push_back({box, a.answer});
    return a.answer;
}

int ScriptedDesktop::runModal(const DialogTemplate& tpl, DialogProc proc)
{
    // dialogs_ owns the dialog and keeps it after the run for lastDialog(), while stack_ holds
    // only what is on screen now.
    dialogs_.push_back(std::make_unique<ScriptedDialog>(*this, tpl, std::move(proc)));
    ScriptedDialog* d = dialogs_.back().get();
    stack_.push_back(d);
    // A destructor does the clean-up so that it also happens when a ScriptError passes through:
    // the dialog leaves the stack and its timers die.
    struct Pop {
        ScriptedDesktop& desk;
        ScriptedDialog* d;
        ~Pop()
        {
            desk.killTimersOf(d);
            std::erase(desk.stack_, d);
        }
    } pop{*this, d};
    // Init comes before the loop. If its handler ends the dialog, runLoop() returns at once and
    // takes no action from the script.
    d->deliver(makeEvent(EventKind::Init));
    runLoop(d);
    return d->result();
}

// --- Application ---

int ScriptedDesktop::run(const MainWindowSetup& setup, WindowProc proc)
{
    main_ = std::make_unique<ScriptedMainWindow>(*this, setup, std::move(proc));
    main_->deliver(makeWindowEvent(WindowEventKind::Create));
    // A Create handler may already have quit or closed the window, and then nothing is left to
    // paint.
    if (!loopEnded(nullptr))
        main_->invalidate();
    runLoop(nullptr);
    // The loop came back with the window still open, which means that the script ran out; the
    // caller can tell this apart by the special result.
    if (!main_->quitRequested() && !main_->closed())
        return kScriptExhausted;
    if (next_ < actions_.size())
        fail("the program quit before the script was played through");
    // A window closed without quit() has no exit code and counts as 0.
    return main_->exitCode().value_or(0);
}

// --- Timers ---

void ScriptedDesktop::setTimer(ScriptedDialog* dialog, int id, int periodMs)
{
    // A negative period counts as 0, so the timer is due at once.
    const int64_t due = clock_.nowMs() + std::max(periodMs, 0);
    for (auto& t : timers_)
        if (t->dialog == dialog && t->id == id) {
            // Setting an existing id restarts it with the new period instead of adding a second
            // timer. This also revives a timer that was killed inside its own handler and is still
            // in the list.
            t->alive = true;
            t->periodMs = periodMs;
            t->dueMs = due;
            return;
        }
    timers_.push_back(std::make_unique<Timer>(Timer{dialog, id, periodMs, due, false, true}));
}

// Only marks the entry dead. It may be the timer whose handler is making this call, and fire()
// still needs it; nextTimer() erases it later.
void ScriptedDesktop::killTimer(ScriptedDialog* dialog, int id)
{
    for (auto& t : timers_)
        if (t->dialog == dialog && t->id == id)
            t->alive = false;
}

void ScriptedDesktop::killTimersOf(ScriptedDialog* dialog)
{
    for (auto& t : timers_)
        if (t->dialog == dialog)
            t->alive = false;
}

// Returns the live timer due first, or null. Timers whose handler is running are passed over, so a
// nested loop cannot enter the same handler again. On equal due times the one earlier in the list
// wins.
ScriptedDesktop::Timer* ScriptedDesktop::nextTimer()
{
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return !t->alive && !t->running; });
    Timer* best = nullptr;
    for (auto& t : timers_)
        if (t->alive && !t->running && (!best || t->dueMs < best->dueMs))
            best = t.get();
    return best;
}

bool ScriptedDesktop::fireDueTimer()
{
    Timer* t = nextTimer();
    if (!t || t->dueMs > clock_.nowMs())
        return false;
    fire(*t);
    return true;
}

void ScriptedDesktop::fire(Timer& t)
{
    // Entries are never erased while running, so the reference stays valid through the handler.
    t.running = true;
    // The next due time is set before the handler runs, so a setTimer() or killTimer() made there
    // has the last word. It counts from now, and missed periods are not made up: a period of 100
    // fired at 1350 is next due at 1450. The minimum of 1 ms keeps a zero period from being due
    // again at the same clock time, which would starve the script.
    t.dueMs = clock_.nowMs() + std::max(t.periodMs, 1);
    // Clears the mark even when the handler throws; a timer left running would neither fire again
    // nor be erased.
    struct Done {
        Timer& t;
        ~Done() { t.running = false; }
    } done{t};
    if (t.dialog)
        t.dialog->deliver(makeEvent(EventKind::Timer, t.id));
    else if (main_)
        main_->deliver(makeWindowEvent(WindowEventKind::Timer, t.id));
}

void ScriptedDesktop::advanceTo(int64_t ms)
{
    // The clock does not go back: a handler may already have moved it past the time asked for.
    if (ms > clock_.nowMs())
        clock_.advance(ms - clock_.nowMs());
}

// --- The loops ---

bool ScriptedDesktop::loopEnded(ScriptedDialog* dialog) const
{
    // A dialog's loop looks at the dialog alone, so quitting the main window does not end it.
    if (dialog)
        return dialog->ended();
    return !main_ || main_->closed() || main_->quitRequested();
}

bool ScriptedDesktop::deliverPending(ScriptedDialog*)
{
    // As the window system orders them: posted commands, then painting, then timers.
    if (!main_)
        return false;
    // Posted commands stay queued while any dialog is open and are delivered once the stack is
    // empty. Painting goes on meanwhile.
    if (stack_.empty()) {
        if (auto command = main_->takePosted()) {
            main_->deliver(makeWindowEvent(WindowEventKind::Command, *command));
            return true;
        }
    }
    return main_->takePaint();
}

// Each round does one thing and then checks again whether the loop has ended. The clock is moved
// here only when the script is empty and a dialog is still open; before that, time passes through
// the wait actions or the handlers themselves.
void ScriptedDesktop::runLoop(ScriptedDialog* dialog)
{
    int64_t idleSince = -1;
    while (!loopEnded(dialog)) {
        if (deliverPending(dialog) || fireDueTimer())
            continue;
        if (next_ < actions_.size()) {
            idleSince = -1;
            // message() takes expectations while a handler runs. One that is still next when
            // everything is idle means that its box was not raised.
            if (actions_[next_].kind == Action::Kind::Expect)
                fail("a message box was expected (" + actions_[next_].describe() + "), but none came");
            // The action is moved out and next_ advanced before it is played, because playing it
            // may open a dialog whose own loop takes the following actions.
            Action a = std::move(actions_[next_++]);
            perform(dialog, a);
            continue;
        }
        if (!dialog)
            return;  // the script is played through
        // With the script empty, only a timer can still end the dialog. Without one the loop would
        // never finish, so it fails instead.
        Timer* t = nextTimer();
        if (!t)
            fail("dialog " + std::to_string(dialog->templateId()) +
                 " is waiting for the operator, who has nothing more to do");
        if (idleSince < 0)
            idleSince = clock_.nowMs();
        // The limit is measured from the start of the idle time: if that was 5000, a timer due at
        // 605000 still fires and one due at 605001 fails.
        if (t->dueMs - idleSince > kIdleTimerBoundMs)
            fail("dialog " + std::to_string(dialog->templateId()) + " is still open after " +
                 std::to_string(kIdleTimerBoundMs) + " ms of its timers, and the operator has nothing more to do");
        advanceTo(t->dueMs);
        fire(*t);
    }
}

void ScriptedDesktop::waitFor(ScriptedDialog* dialog, const Action& a)
{
    const int64_t start = clock_.nowMs();
    if (a.kind == Action::Kind::Wait) {
        // Timers due up to and including the target fire at their own times. From 1000 with a wait
        // of 250, a timer of period 100 set at 1000 fires at 1100 and 1200; the next, at 1300, is
        // too late, and the clock stops at 1250.
        const int64_t target = start + a.ms;
        while (!loopEnded(dialog)) {
            if (deliverPending(dialog))
                continue;
            Timer* t = nextTimer();
            if (!t || t->dueMs > target)
                break;
            advanceTo(t->dueMs);
            fire(*t);
        }
        if (!loopEnded(dialog))
            advanceTo(target);
        return;
    }
    // The condition is tested before anything else, so one that already holds lets no time pass.
    // After that it is tested again after each delivery or timer, and the clock jumps from one
    // timer to the next.
    while (!a.until()) {
        if (loopEnded(dialog)) {
            if (a.until())
                return;
            fail("the window ended before the awaited condition held (" + a.describe() + ")");
        }
        if (deliverPending(dialog))
            continue;
        Timer* t = nextTimer();
        if (!t)
            fail("no timer is left to bring about the awaited condition (" + a.describe() + ")");
        // A timer due exactly at the bound still gets its chance.
        if (t->dueMs - start > a.ms)
            fail("the awaited condition did not hold within " + std::to_string(a.ms) + " ms (" + a.describe() + ")");
        advanceTo(t->dueMs);
        fire(*t);
    }
}

void ScriptedDesktop::checkOnScreen(ScriptedDialog* dialog, int expected, const Action& a) const
{
    // 0 stands for the main window, both here and in the expected id.
    const int top = dialog ? dialog->templateId() : 0;
    if (top != expected)
        fail("expected " + (expected ? "dialog " + std::to_string(expected) : std::string("the main window")) +
             " on screen for \"" + a.describe() + "\", but " +
             (top ? "dialog " + std::to_string(top) : std::string("the main window")) + " is there");
}

void ScriptedDesktop::perform(ScriptedDialog* dialog, Action& a)
{
    using K = Action::Kind;
    // A negative value means that in() was not used and any window will do.
    if (a.expectDialog >= 0)
        checkOnScreen(dialog, a.expectDialog, a);
    // Waits, checks and inspections are handled here, as they send no input to a window. The rest
    // goes to the dialog whose loop is running, or else to the main window.
    switch (a.kind) {
    case K::OnScreen: checkOnScreen(dialog, a.id, a); return;
    case K::Wait:
    case K::WaitUntil: waitFor(dialog, a); return;
    case K::Inspect:
        if (!dialog)
            fail("inspect: no dialog is on screen");
        a.look(*dialog);
        return;
    case K::InspectMain:
        if (!main_)
            fail("inspect: there is no main window");
        a.lookMain(*main_);
        return;
    default: break;
    }
    if (dialog)
        performOnDialog(*dialog, a);
    else
        performOnMain(a);
}

void ScriptedDesktop::performOnMain(Action& a)
{
    using K = Action::Kind;
    if (!main_)
        fail("cannot " + a.describe() + ": there is no main window");
    switch (a.kind) {
    case K::Click:
        if (!main_->hasButton(a.id))
            fail("cannot " + a.describe() + ": no dialog is on screen and the main window has no such button");
        // Client-area buttons and menu items arrive as the same Command event, told apart only by
        // their id.
        main_->deliver(makeWindowEvent(WindowEventKind::Command, a.id));
        return;
    case K::Menu:
        if (!main_->hasMenuItem(a.id))
            fail("cannot " + a.describe() + ": the menu has no such command");
        // An operator could not choose a disabled item, so the script fails here instead of
        // delivering the command.
        if (!main_->isMenuEnabled(a.id))
            fail("cannot " + a.describe() + ": the menu item is disabled");
        main_->deliver(makeWindowEvent(WindowEventKind::Command, a.id));
        return;
    case K::MouseDown: main_->deliver(makeWindowEvent(WindowEventKind::MouseDown, 0, a.pos, a.button)); return;
    case K::DoubleClick: main_->deliver(makeWindowEvent(WindowEventKind::DoubleClick, 0, a.pos)); return;
    case K::NetReady: main_->deliver(makeWindowEvent(WindowEventKind::NetReady)); return;
    case K::CloseBox: main_->close(); return;
    // The kinds that need a dialog's controls end here, such as typing or choosing a line.
    default: fail("cannot " + a.describe() + ": no dialog is on screen (the main window is)");
    }
}

}  // namespace ui::testing
