#pragma once
// A running modal dialog as its procedure sees it: controls addressed by id, timers by id, and the
// events the procedure receives. Each backend implements Dialog.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/image.h"

namespace ui {

class Desktop;

enum class EventKind {
    Init,     // the dialog has been built; nothing shown yet
    Command,  // id: control id, code: notification code (notify::)
    Timer,    // id: timer id
    Scroll,   // id: scroll bar id, scroll: the code, code: thumb position for Thumb* codes
    Close,    // the close box; the procedure decides whether and how to end
};

struct Event {
    EventKind kind = EventKind::Init;
    int id = 0;
    int code = 0;
    ScrollCode scroll = ScrollCode::EndScroll;
};

class Dialog {
public:
    virtual ~Dialog() = default;

    virtual Desktop& desktop() = 0;
    virtual int templateId() const = 0;
    // Ends the modal loop once the current handler returns; runModal then returns `result`.
    virtual void end(int result) = 0;

    virtual void show(int id, bool visible) = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual bool isEnabled(int id) const = 0;
    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) const = 0;
    virtual void setText(int id, std::string_view utf8) = 0;
    virtual std::string text(int id) const = 0;
    virtual void setFocus(int id) = 0;
    virtual void setImage(int id, const Image& image) = 0;  // Bitmap controls
    virtual void setCaption(std::string_view utf8) = 0;
    // The hint shown while the pointer rests on a control; empty removes it.
    virtual void setToolTip(int id, std::string_view utf8) = 0;

    // List boxes.
    virtual void listClear(int id) = 0;
    virtual int listAdd(int id, std::string_view line) = 0;  // index of the new line
    virtual void listInsert(int id, int index, std::string_view line) = 0;
    virtual void listDelete(int id, int index) = 0;
    virtual int listCount(int id) const = 0;
    virtual std::string listLine(int id, int index) const = 0;
    virtual int listSelection(int id) const = 0;  // -1: none
    // The current line: the one the operator last clicked (selected by that click or not), or the
    // one the program last chose with listSelect in a single-selection list; -1: none.
    virtual int listCurrent(int id) const = 0;
    virtual void listSelect(int id, int index) = 0;  // -1 clears; multi-select lists add
    virtual std::vector<int> listSelections(int id) const = 0;
    virtual void listSetSelected(int id, int index, bool selected) = 0;
    virtual int listTopIndex(int id) const = 0;
    virtual void listSetTopIndex(int id, int index) = 0;

    // Combo boxes.
    virtual void comboClear(int id) = 0;
    virtual int comboAdd(int id, std::string_view item) = 0;
    virtual int comboCount(int id) const = 0;
    virtual int comboSelection(int id) const = 0;  // -1: none
    virtual void comboSelect(int id, int index) = 0;

    // Vertical scroll bars.
    virtual void setScrollRange(int id, int min, int max) = 0;
    virtual void setScrollPos(int id, int pos) = 0;
    virtual int scrollPos(int id) const = 0;

    // Timers of this dialog. A timer's handler never overlaps itself: a tick that is due while its
    // own handler runs is delivered after it returns.
    virtual void setTimer(int timerId, int periodMs) = 0;
    virtual void killTimer(int timerId) = 0;

    // Progress bars: `value` of `maximum` done (clamped).
    virtual void setProgress(int id, int value, int maximum) = 0;

    // Shows the current state of the controls at once (during a long handler).
    virtual void repaint() = 0;
};

// A dialog procedure: receives every event of its dialog.
using DialogProc = std::function<void(Dialog&, const Event&)>;

}  // namespace ui
