// The scripted desktop's dialogs: controls built from a template, their state kept for the test to
// read and act on, and an account of the dialog when a script does not fit it.
#include <algorithm>
#include <sstream>

#include "ui/testing/scripted_desktop.h"

#include "ui/radio_groups.h"

namespace ui::testing {

namespace {

// Names a control for describe(). The switch has no default, so a compiler can warn when a new
// ControlKind lacks a case; a value outside the enumeration ends as "?".
const char* kindName(ControlKind k)
{
    switch (k) {
    case ControlKind::Button: return "button";
    case ControlKind::DefaultButton: return "default button";
    case ControlKind::RadioButton: return "radio button";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::Edit: return "edit";
    case ControlKind::ListBox: return "list box";
    case ControlKind::DropDownList: return "drop-down list";
    case ControlKind::ComboBox: return "combo box";
    case ControlKind::ScrollBar: return "scroll bar";
    case ControlKind::GroupBox: return "group box";
    case ControlKind::Label: return "label";
    case ControlKind::Bitmap: return "bitmap";
    case ControlKind::ProgressBar: return "progress bar";
    }
    return "?";
}

bool isCombo(const ControlState& c)
{
    return c.tpl.kind == ControlKind::DropDownList || c.tpl.kind == ControlKind::ComboBox;
}

}  // namespace

// Copies the template's controls in their own order, so an index into controls_ is also an index
// into tpl_.controls; checkRadio depends on that.
ScriptedDialog::ScriptedDialog(ScriptedDesktop& desktop, const DialogTemplate& tpl, DialogProc proc)
    : desktop_(desktop), tpl_(tpl), proc_(std::move(proc)), caption_(tpl.caption)
{
    for (const auto& c : tpl_.controls) {
        ControlState s;
        s.tpl = c;
        s.enabled = !(c.flags & kDisabled);
        s.visible = !(c.flags & kHidden);
        // The template text of list boxes and combos is not taken over: their content is in lines,
        // and a combo box's text stays empty until something is typed or chosen.
        if (!isCombo(s) && c.kind != ControlKind::ListBox)
            s.text = c.text;
        controls_.push_back(std::move(s));
    }
}

Desktop& ScriptedDialog::desktop() { return desktop_; }

// Records the result and nothing more: no event goes out and the controls can still be read. Code
// that delivers several events in a row has to look at ended() between them.
void ScriptedDialog::end(int result)
{
    ended_ = true;
    result_ = result;
}

// Runs the dialog's proc at once, on the caller's stack, so whatever the handler changed, or its
// call to end(), is visible when this returns.
void ScriptedDialog::deliver(const Event& e)
{
    proc_(*this, e);
}

// Checks one radio button and unchecks the rest of its group. With a group at indices 3, 4 and 5
// and the id found at 4, the flags become false, true, false. An id that no control has is ignored
// here, while the other setters throw.
void ScriptedDialog::checkRadio(int id)
{
    for (size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].tpl.id == id) {
            for (size_t j : radioGroup(tpl_, i))
                controls_[j].checked = j == i;
            return;
        }
}

// The lookup behind nearly every method here. The first control with the id wins, and -1 never
// matches, even if controls carry it. A miss throws a ScriptError that names the calling operation
// through `what` and includes the whole dialog. The operator keeps the returned reference while
// handlers run, so controls_ must not grow or shrink after construction.
ControlState& ScriptedDialog::at(int id, const char* what)
{
    for (auto& c : controls_)
        if (c.tpl.id == id && id != -1)
            return c;
    throw ScriptError("dialog " + std::to_string(tpl_.id) + " has no control " + std::to_string(id) + " (" + what +
                      ")\n" + describe());
}

const ControlState& ScriptedDialog::at(int id, const char* what) const
{
    // The cast only shares the lookup: the other overload changes nothing, and its result leaves
    // here as const again.
    return const_cast<ScriptedDialog*>(this)->at(id, what);
}

// The two tags show in the error text whether a test's read-back or an operator's action asked for
// the missing control.
const ControlState& ScriptedDialog::control(int id) const { return at(id, "read-back"); }
ControlState& ScriptedDialog::mutableControl(int id) { return at(id, "operator"); }

void ScriptedDialog::show(int id, bool visible) { at(id, "show").visible = visible; }
void ScriptedDialog::enable(int id, bool enabled) { at(id, "enable").enabled = enabled; }
bool ScriptedDialog::isEnabled(int id) const { return at(id, "isEnabled").enabled; }

// Changes this control alone; the other radio buttons of a group keep their state, which is what
// checkRadio is for.
void ScriptedDialog::setChecked(int id, bool checked) { at(id, "setChecked").checked = checked; }
bool ScriptedDialog::isChecked(int id) const { return at(id, "isChecked").checked; }

// Sets the text without delivering an event, unlike the operator's typing. In a combo box the new
// text no longer stands for a chosen line, so the selection is dropped even if a line happens to
// match.
void ScriptedDialog::setText(int id, std::string_view utf8)
{
    ControlState& c = at(id, "setText");
    c.text = utf8;
    if (c.tpl.kind == ControlKind::ComboBox)
        c.selection = -1;
}

std::string ScriptedDialog::text(int id) const
{
    const ControlState& c = at(id, "text");
    // A drop-down list has no text of its own: it shows its selected line, or nothing at -1. The
    // index is not checked here, so whatever changes lines must keep selection below their count.
    if (c.tpl.kind == ControlKind::DropDownList)
        return c.selection >= 0 ? c.lines[size_t(c.selection)] : std::string{};
    return c.text;
}

void ScriptedDialog::setFocus(int id)
{
    // Called only for its throw, so that focus_ is never set to an id the dialog lacks.
    at(id, "setFocus");
    focus_ = id;
}

void ScriptedDialog::setImage(int id, const Image& image) { at(id, "setImage").image = image; }
void ScriptedDialog::setCaption(std::string_view utf8) { caption_ = utf8; }
void ScriptedDialog::setToolTip(int id, std::string_view utf8) { at(id, "setToolTip").toolTip = utf8; }

// The indices are reset together with the lines, since they would otherwise point past the end of
// the emptied list.
void ScriptedDialog::listClear(int id)
{
    ControlState& c = at(id, "listClear");
    c.lines.clear();
    c.selected.clear();
    c.selection = -1;
    c.current = -1;
    c.topIndex = 0;
}

// Here lines and selected grow together: a list box needs one flag per line, because multi-select
// code indexes both with the same number. Returns the new line's index.
int ScriptedDialog::listAdd(int id, std::string_view line)
{
    ControlState& c = at(id, "listAdd");
    c.lines.emplace_back(line);
    c.selected.push_back(false);
    return int(c.lines.size()) - 1;
}

void ScriptedDialog::listInsert(int id, int index, std::string_view line)
{
    ControlState& c = at(id, "listInsert");
    // A negative index or one past the end appends: with 3 lines, index 7 becomes 3.
    const size_t i = index < 0 || size_t(index) > c.lines.size() ? c.lines.size() : size_t(index);
    c.lines.insert(c.lines.begin() + std::ptrdiff_t(i), std::string(line));
    c.selected.insert(c.selected.begin() + std::ptrdiff_t(i), false);
    // Selection and current stay on the same line as it moves down: with selection 2, an insert at
    // 2 makes it 3, and one at 3 leaves it. The value -1 is below any position and does not move.
    if (c.selection >= int(i))
        ++c.selection;
    if (c.current >= int(i))
        ++c.current;
}

void ScriptedDialog::listDelete(int id, int index)
{
    ControlState& c = at(id, "listDelete");
    if (index < 0 || size_t(index) >= c.lines.size())
        return;
    c.lines.erase(c.lines.begin() + index);
    c.selected.erase(c.selected.begin() + index);
    if (c.selection == index)
        c.selection = -1;
    else if (c.selection > index)
        --c.selection;
    if (c.current == index)
        c.current = -1;
    else if (c.current > index)
        --c.current;
}

int ScriptedDialog::listCount(int id) const { return int(at(id, "listCount").lines.size()); }

std::string ScriptedDialog::listLine(int id, int index) const
{
    const ControlState& c = at(id, "listLine");
    if (index < 0 || size_t(index) >= c.lines.size())
        return {};
    return c.lines[size_t(index)];
}

int ScriptedDialog::listSelection(int id) const
{
    const ControlState& c = at(id, "listSelection");
    // A multi-select list keeps its state in the per-line flags and leaves selection unused, so
    // the answer is the first flagged line, or -1 without one.
    if (c.tpl.flags & kMultiSelect) {
        auto it = std::find(c.selected.begin(), c.selected.end(), true);
        return it == c.selected.end() ? -1 : int(it - c.selected.begin());
    }
    return c.selection;
}

int ScriptedDialog::listCurrent(int id) const { return at(id, "listCurrent").current; }

// In a multi-select list a valid index is added to what is already selected, and an invalid one,
// such as -1, clears every flag. In a single-select list an invalid index drops the selection but
// leaves the current line where it was. No event is delivered.
void ScriptedDialog::listSelect(int id, int index)
{
    ControlState& c = at(id, "listSelect");
    const bool valid = index >= 0 && size_t(index) < c.lines.size();
    if (c.tpl.flags & kMultiSelect) {
        if (!valid)
            std::fill(c.selected.begin(), c.selected.end(), false);
        else
            c.selected[size_t(index)] = true;
        return;
    }
    c.selection = valid ? index : -1;
    if (valid)
        c.current = index;
}

// The indices come out in ascending order; a single-select list gives one at most.
std::vector<int> ScriptedDialog::listSelections(int id) const
{
    const ControlState& c = at(id, "listSelections");
    std::vector<int> out;
    if (c.tpl.flags & kMultiSelect) {
        for (size_t i = 0; i < c.selected.size(); ++i)
            if (c.selected[i])
                out.push_back(int(i));
    } else if (c.selection >= 0) {
        out.push_back(c.selection);
    }
    return out;
}

void ScriptedDialog::listSetSelected(int id, int index, bool selected)
{
    ControlState& c = at(id, "listSetSelected");
    if (index < 0 || size_t(index) >= c.lines.size())
        return;
    // In a single-select list, deselecting a line that is not the selected one changes nothing.
    // The current line is not moved in either mode.
    if (c.tpl.flags & kMultiSelect)
        c.selected[size_t(index)] = selected;
    else if (selected)
        c.selection = index;
    else if (c.selection == index)
        c.selection = -1;
}

int ScriptedDialog::listTopIndex(int id) const { return at(id, "listTopIndex").topIndex; }

void ScriptedDialog::listSetTopIndex(int id, int index)
{
    ControlState& c = at(id, "listSetTopIndex");
    // The inner max keeps the upper bound at 0 for an empty list, since clamp needs its bounds in
    // order. With 5 lines, index 9 becomes 4.
    c.topIndex = std::clamp(index, 0, std::max(int(c.lines.size()) - 1, 0));
}

void ScriptedDialog::comboClear(int id)
{
    ControlState& c = at(id, "comboClear");
    c.lines.clear();
    c.selection = -1;
    c.text.clear();
}

// Unlike listAdd this adds no selected flag, so code for combos must not index that vector.
int ScriptedDialog::comboAdd(int id, std::string_view item)
{
    ControlState& c = at(id, "comboAdd");
    c.lines.emplace_back(item);
    return int(c.lines.size()) - 1;
}

int ScriptedDialog::comboCount(int id) const { return int(at(id, "comboCount").lines.size()); }
int ScriptedDialog::comboSelection(int id) const { return at(id, "comboSelection").selection; }

// An index out of range means no selection. A combo box stores the chosen line as its text, or
// empties it; a drop-down list needs no copy, as text() looks the line up.
void ScriptedDialog::comboSelect(int id, int index)
{
    ControlState& c = at(id, "comboSelect");
    c.selection = index >= 0 && size_t(index) < c.lines.size() ? index : -1;
    if (c.tpl.kind == ControlKind::ComboBox)
        c.text = c.selection >= 0 ? c.lines[size_t(c.selection)] : std::string{};
}

void ScriptedDialog::setScrollRange(int id, int min, int max)
{
    ControlState& c = at(id, "setScrollRange");
    c.scrollMin = min;
    // A maximum below the minimum collapses the range, so 5 and 2 give 5..5. The clamp on the next
    // line needs that order.
    c.scrollMax = std::max(min, max);
    c.scrollPos = std::clamp(c.scrollPos, c.scrollMin, c.scrollMax);
}

// Clamps to the range in force now, so the range has to be set first: 50 under a range of 0..10 is
// stored as 10, and widening the range later does not bring 50 back.
void ScriptedDialog::setScrollPos(int id, int pos)
{
    ControlState& c = at(id, "setScrollPos");
    c.scrollPos = std::clamp(pos, c.scrollMin, c.scrollMax);
}

int ScriptedDialog::scrollPos(int id) const { return at(id, "scrollPos").scrollPos; }

void ScriptedDialog::setProgress(int id, int value, int maximum)
{
    ControlState& c = at(id, "setProgress");
    // A negative maximum becomes 0, which keeps the clamp's bounds in order; 120 of 100 is stored
    // as 100.
    c.progressMax = std::max(maximum, 0);
    c.progress = std::clamp(value, 0, c.progressMax);
}

// The desktop holds the timer, with this dialog passed as its owner; killTimer has to name the
// same pair.
void ScriptedDialog::setTimer(int timerId, int periodMs) { desktop_.setTimer(this, timerId, periodMs); }
void ScriptedDialog::killTimer(int timerId) { desktop_.killTimer(this, timerId); }

// at() puts this account into its error, so it walks controls_ directly; a lookup through at()
// that failed in here would recurse.
std::string ScriptedDialog::describe() const
{
    std::ostringstream out;
    out << "dialog " << tpl_.id << " \"" << caption_ << "\"" << (ended_ ? " (ended)" : "") << "\n";
    for (const auto& c : controls_) {
        out << "  " << c.tpl.id << " " << kindName(c.tpl.kind);
        if (!c.enabled)
            out << " disabled";
        if (!c.visible)
            out << " hidden";
        if (c.checked)
            out << " checked";
        if (!c.text.empty())
            out << " \"" << c.text << "\"";
        if (c.tpl.kind == ControlKind::ScrollBar)
            out << " pos " << c.scrollPos << " of " << c.scrollMin << ".." << c.scrollMax;
        if (c.tpl.kind == ControlKind::ProgressBar)
            out << " " << c.progress << " of " << c.progressMax;
        out << "\n";
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // The kind is tested before the flag because only list boxes keep one selected entry
            // per line; reading c.selected for a combo could run past its end.
            const bool sel = c.tpl.kind == ControlKind::ListBox && (c.tpl.flags & kMultiSelect)
                                 ? bool(c.selected[i])
                                 : c.selection == int(i);
            out << "    " << (sel ? "> " : "  ") << i << ": " << c.lines[i] << "\n";
        }
    }
    return out.str();
}

}  // namespace ui::testing
