// The scripted desktop's main window: its client area, menu, canvas and timers, for tests.
#include <algorithm>
#include <sstream>

#include "ui/testing/scripted_desktop.h"

namespace ui::testing {

namespace {

// The client area of a thick-framed window with a caption and a menu bar.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 46;

// Appends the menu depth first, a parent before its children. An item with command 0 is left out
// but its children are not: a submenu with command 0 holding commands 1 and 2 yields 1 and 2.
void flatten(const std::vector<MenuItem>& items, std::vector<std::pair<int, std::string>>& out)
{
    for (const auto& item : items) {
        if (item.command != 0)
            out.emplace_back(item.command, item.text);
        flatten(item.children, out);
    }
}

}  // namespace

// The canvas gets the window size less the frame, so 640 by 480 gives 632 by 434; a window smaller
// than the frame gets 0 rather than a negative size. Every menu entry starts enabled.
ScriptedMainWindow::ScriptedMainWindow(ScriptedDesktop& desktop, const MainWindowSetup& setup, WindowProc proc)
    : desktop_(desktop), proc_(std::move(proc)), title_(setup.title),
      canvas_(std::max(setup.width - kFrameWidth, 0), std::max(setup.height - kFrameHeight, 0))
{
    std::vector<std::pair<int, std::string>> items;
    flatten(setup.menu.items, items);
    for (auto& [command, text] : items)
        menu_.push_back({command, std::move(text), true});
}

// Sets each entry that carries the command, so duplicates agree and isMenuEnabled can answer from
// the first one. An unknown command is ignored here and reads as disabled there.
void ScriptedMainWindow::enableMenu(int command, bool enabled)
{
    for (auto& m : menu_)
        if (m.command == command)
            m.enabled = enabled;
}

bool ScriptedMainWindow::isMenuEnabled(int command) const
{
    for (const auto& m : menu_)
        if (m.command == command)
            return m.enabled;
    return false;
}

bool ScriptedMainWindow::hasMenuItem(int command) const
{
    return std::any_of(menu_.begin(), menu_.end(), [&](const MenuState& m) { return m.command == command; });
}

// Paints whether or not a paint was pending. The flag is cleared before the handler runs, so a
// repaint requested inside it stays pending for takePaint.
void ScriptedMainWindow::paintNow()
{
    paintPending_ = false;
    deliver(makeWindowEvent(WindowEventKind::Paint));
}

// A button with the same id is replaced, which also moves it to the end of the list.
void ScriptedMainWindow::addButton(int id, std::string_view utf8, const Rect& pixels)
{
    removeButton(id);
    buttons_.push_back({id, std::string(utf8), pixels});
}

void ScriptedMainWindow::removeButton(int id)
{
    std::erase_if(buttons_, [&](const Button& b) { return b.id == id; });
}

bool ScriptedMainWindow::hasButton(int id) const
{
    return std::any_of(buttons_.begin(), buttons_.end(), [&](const Button& b) { return b.id == id; });
}

void ScriptedMainWindow::quit(int exitCode)
{
    // The first exit code stands; later calls do not replace it.
    if (!quit_)
        quit_ = exitCode;
}

void ScriptedMainWindow::close()
{
    if (closed_ || closing_)
        return;
    closing_ = true;  // a Close handler that asks to close again is not re-entered
    deliver(makeWindowEvent(WindowEventKind::Close));
    // Set after the handler has run, so the handler still sees an open window. The timers go last,
    // which also covers those the handler started; the main window's are filed under a null owner.
    closed_ = true;
    desktop_.killTimersOf(nullptr);
}

void ScriptedMainWindow::deliver(const WindowEvent& e)
{
    proc_(*this, e);
}

// Delivers a pending paint and tells whether there was one. Once the window is closed, nothing
// more is painted.
bool ScriptedMainWindow::takePaint()
{
    if (!paintPending_ || closed_)
        return false;
    paintPending_ = false;
    deliver(makeWindowEvent(WindowEventKind::Paint));
    return true;
}

// Hands out posted commands in the order they came. The command is removed before it is returned,
// so handling it may post others. After closing, what is still queued stays untaken.
std::optional<int> ScriptedMainWindow::takePosted()
{
    if (posted_.empty() || closed_)
        return std::nullopt;
    const int command = posted_.front();
    posted_.erase(posted_.begin());
    return command;
}

std::string ScriptedMainWindow::describe() const
{
    std::ostringstream out;
    out << "main window \"" << title_ << "\"" << (closed_ ? " (closed)" : "") << "\n  menu:";
    for (const auto& m : menu_)
        out << " " << m.command << (m.enabled ? "" : "(disabled)");
    out << "\n";
    for (const auto& b : buttons_)
        out << "  button " << b.id << " \"" << b.text << "\"\n";
    for (const auto& t : canvas_.texts())
        out << "  text (" << t.x << "," << t.y << ") \"" << t.text << "\"\n";
    return out.str();
}

}  // namespace ui::testing
