#pragma once
// The window system as the program uses it: modal dialogs from templates, message boxes, beeps,
// the wait cursor, and the one main window with its menu, canvas, timers and mouse.
// Backends: ui/qt (Qt 6 Widgets) and ui/testing (a scripted operator on the virtual clock).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/dialog.h"
#include "ui/image.h"
#include "ui/menu.h"

namespace ui {

enum class Icon { None, Warning, Question, Information, Error };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };
enum class BeepKind { Default, Warning, Error, Information, Question };

struct MessageBox {
    std::string text;  // "\r\n" shows as a line break
    std::string caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

class MainWindow;

class Desktop {
public:
    virtual ~Desktop() = default;

    // Builds the dialog from its template, sends Init, runs a nested modal loop until the procedure
    // calls end(), and returns the value given to end().
    virtual int runModal(const DialogTemplate& dialog, DialogProc proc) = 0;
    // Modal message box; returns the button pressed (closing it counts as Cancel/No/Ok).
    virtual Answer message(const MessageBox& box) = 0;
    virtual void beep(BeepKind kind) = 0;
    // Wait cursor on (nesting counted) and off.
    virtual void pushWaitCursor() = 0;
    virtual void popWaitCursor() = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // The main window, once created; null before.
    virtual MainWindow* mainWindow() = 0;
    // A long wait on this thread (a connect, a gateway's restart): keeps every window painted and
    // shows `text` in a notice over them; no input is taken meanwhile. Called again as the wait goes
    // on (the time left); endWait() removes the notice.
    virtual void showWait(std::string_view text) = 0;
    virtual void endWait() = 0;
};

// RAII end of a wait notice: the notice goes however the wait ends.
class WaitNotice {
public:
    explicit WaitNotice(Desktop& d) : desktop_(d) {}
    ~WaitNotice() { desktop_.endWait(); }
    void show(std::string_view text) { desktop_.showWait(text); }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

private:
    Desktop& desktop_;
};

// RAII wait cursor.
class WaitCursor {
public:
    explicit WaitCursor(Desktop& d) : desktop_(d) { desktop_.pushWaitCursor(); }
    ~WaitCursor() { desktop_.popWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Desktop& desktop_;
};

enum class MouseButton { Left, Right };

enum class WindowEventKind {
    Create,       // before the window is shown
    Paint,        // redraw the whole client area on the canvas
    Command,      // id: menu command, button command, or a posted command
    Timer,        // id: timer id
    MouseDown,    // pos, button
    DoubleClick,  // pos (left button)
    NetReady,     // the sockets layer has readable gateway data
    Close,        // close box, system menu or requested close; the window closes afterwards
};

// A hint shown while the pointer rests on a rectangle of the client area.
struct HoverTip {
    Rect rect;
    std::string text;
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Paint;
    int id = 0;
    Point pos;
    MouseButton button = MouseButton::Left;
};

class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual Desktop& desktop() = 0;
    virtual void setTitle(std::string_view utf8) = 0;
    virtual std::string title() const = 0;
    virtual void enableMenu(int command, bool enabled) = 0;
    virtual bool isMenuEnabled(int command) const = 0;
    virtual void redrawMenuBar() = 0;
    virtual Canvas& canvas() = 0;
    virtual Rect clientRect() const = 0;
    // Asks for a Paint event (handled after the current one returns) / paints now.
    virtual void invalidate() = 0;
    virtual void paintNow() = 0;
    // Runs `command` as a Command event after the current handler returns.
    virtual void postCommand(int command) = 0;
    virtual void setTimer(int timerId, int periodMs) = 0;
    virtual void killTimer(int timerId) = 0;
    // Push buttons on the client area (the real-time view's), sending their id as a Command.
    virtual void addButton(int id, std::string_view utf8, const Rect& pixels) = 0;
    virtual void removeButton(int id) = 0;
    virtual bool hasButton(int id) const = 0;
    // Gives one of those buttons the keyboard focus.
    virtual void focusButton(int id) = 0;
    // Delivers NetReady when the descriptor has data to read (the gateway socket); -1 stops watching.
    // After a report the next one comes only once the data has been read or some time has passed.
    virtual void watchReadable(int fd) = 0;
    // The client area's hints (the module icons'); replaces those set before, empty removes all.
    virtual void setToolTips(std::vector<HoverTip> tips) = 0;
    // Ends the program's main loop after the current handler with this exit code.
    virtual void quit(int exitCode) = 0;
    // Asks the window to close (sends Close, then the window goes).
    virtual void close() = 0;
};

using WindowProc = std::function<void(MainWindow&, const WindowEvent&)>;

struct MainWindowSetup {
    std::string title;
    int width = 800;   // outer size in pixels; fixed
    int height = 600;
    MenuTemplate menu;
    Image icon;  // class icon
};

// The program's entry into the window system: creates the main window (Create is delivered first),
// shows it and runs the main loop until quit(). Returns the exit code.
class Application {
public:
    virtual ~Application() = default;
    virtual Desktop& desktop() = 0;
    virtual int run(const MainWindowSetup& setup, WindowProc proc) = 0;
};

}  // namespace ui
