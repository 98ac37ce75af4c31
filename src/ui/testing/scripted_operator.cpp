// What the scripted operator does to a dialog's controls, apart from the loops that play the
// script: a new control kind is added here.
#include "ui/testing/scripted_desktop.h"

namespace ui::testing {

namespace {

// Changes the bytes a to z alone, whatever the locale, so the multi-byte characters of UTF-8 text
// pass through whole: "aé1" becomes "Aé1".
std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

}  // namespace

// Sorts an action in two steps: first whether it belongs to a dialog at all, then by the kind of
// the control it names. The actOn methods share one order: check, change the control's state,
// deliver the event, so the handler reads the new state.
void ScriptedDesktop::performOnDialog(ScriptedDialog& d, Action& a)
{
    using K = Action::Kind;
    switch (a.kind) {
    case K::Click:
    case K::Type:
    case K::ChooseLine:
    case K::DoubleClickLine:
    case K::ChooseItem:
    case K::Scroll: break;
    // The close box belongs to the dialog, so it is handled before any control is looked up.
    case K::CloseBox: d.deliver(makeEvent(EventKind::Close)); return;
    default:
        // The code after the switch relies on fail not returning.
        fail("cannot " + a.describe() + ": dialog " + std::to_string(d.templateId()) + " is on screen");
    }
    // Throws for an id the dialog does not have, with an account of the dialog in the message.
    ControlState& c = d.mutableControl(a.id);
    switch (c.tpl.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton: actOnButton(d, c, a); return;
    case ControlKind::RadioButton: actOnRadioButton(d, c, a); return;
    case ControlKind::CheckBox: actOnCheckBox(d, c, a); return;
    case ControlKind::Edit: actOnEdit(d, c, a); return;
    case ControlKind::ListBox: actOnListBox(d, c, a); return;
    case ControlKind::DropDownList:
    case ControlKind::ComboBox: actOnComboBox(d, c, a); return;
    case ControlKind::ScrollBar: actOnScrollBar(d, c, a); return;
    case ControlKind::GroupBox:
    case ControlKind::Label:
    case ControlKind::Bitmap:
    case ControlKind::ProgressBar: break;  // nothing the operator does reaches these
    }
    mustTake(c, a, false);
}

// Has to run before a control is changed, so a refused action leaves it as it was. The kind is
// judged before the state, and a control both disabled and hidden is reported as disabled.
void ScriptedDesktop::mustTake(const ControlState& c, const Action& a, bool takes) const
{
    if (!takes)
        fail("cannot " + a.describe() + ": control " + std::to_string(a.id) + " is not of a kind that takes it");
    if (!c.enabled || !c.visible)
        fail("cannot " + a.describe() + ": control " + std::to_string(a.id) + " is " +
             (c.enabled ? "hidden" : "disabled"));
}

// Guards the indexing that follows in the callers; an empty list refuses every index.
void ScriptedDesktop::lineInRange(const ControlState& c, const Action& a) const
{
    if (a.index < 0 || size_t(a.index) >= c.lines.size())
        fail("cannot " + a.describe() + ": it has " + std::to_string(c.lines.size()) + " lines");
}

// Replaces the whole text instead of adding to it, so a script gives the final content.
// Upper-casing happens before the handler can read the text.
void ScriptedDesktop::typeInto(ControlState& c, const Action& a) const
{
    if (c.tpl.flags & kReadOnly)
        fail("cannot " + a.describe() + ": the edit is read-only");
    c.text = (c.tpl.flags & kUpperCase) ? upperAscii(a.text) : a.text;
}

void ScriptedDesktop::actOnButton(ScriptedDialog& d, ControlState& c, const Action& a)
{
    mustTake(c, a, a.kind == Action::Kind::Click);
    d.deliver(makeEvent(EventKind::Command, a.id, notify::kClicked));
}

void ScriptedDesktop::actOnRadioButton(ScriptedDialog& d, ControlState& c, const Action& a)
{
    mustTake(c, a, a.kind == Action::Kind::Click);
    // The whole group is updated before the click is delivered, so the handler finds exactly the
    // state after the click.
    d.checkRadio(a.id);
    d.deliver(makeEvent(EventKind::Command, a.id, notify::kClicked));
}

void ScriptedDesktop::actOnCheckBox(ScriptedDialog& d, ControlState& c, const Action& a)
{
    mustTake(c, a, a.kind == Action::Kind::Click);
    c.checked = !c.checked;
    d.deliver(makeEvent(EventKind::Command, a.id, notify::kClicked));
}

void ScriptedDesktop::actOnEdit(ScriptedDialog& d, ControlState& c, const Action& a)
{
    mustTake(c, a, a.kind == Action::Kind::Type);
    typeInto(c, a);
    // One change event stands for the whole typed text, not one per character.
    d.deliver(makeEvent(EventKind::Command, a.id, notify::kEditChange));
}

void ScriptedDesktop::actOnListBox(ScriptedDialog& d, ControlState& c, const Action& a)
{
    using K = Action::Kind;
    mustTake(c, a, a.kind == K::ChooseLine || a.kind == K::DoubleClickLine);
    lineInRange(c, a);
    const size_t i = size_t(a.index);
    c.current = a.index;
    // A single-select list moves its selection. In a multi-select list choosing a line toggles it,
    // so choosing it twice restores it, while a double click leaves it selected whatever it was
    // before.
    if (!(c.tpl.flags & kMultiSelect))
        c.selection = a.index;
    else
        c.selected[i] = a.kind == K::DoubleClickLine ? true : !c.selected[i];
    // Without kNotify the state changes silently. A double click is announced as a selection
    // change first, and that handler may end the dialog, in which case the second event is not
    // sent.
    if (c.tpl.flags & kNotify) {
        d.deliver(makeEvent(EventKind::Command, a.id, notify::kSelChange));
        if (a.kind == K::DoubleClickLine && !d.ended())
            d.deliver(makeEvent(EventKind::Command, a.id, notify::kDblClick));
    }
}

// Drop-down lists take a chosen item; (editable) combo boxes also take typing.
void ScriptedDesktop::actOnComboBox(ScriptedDialog& d, ControlState& c, const Action& a)
{
    using K = Action::Kind;
    const bool editable = c.tpl.kind == ControlKind::ComboBox;
    mustTake(c, a, a.kind == K::ChooseItem || (editable && a.kind == K::Type));
    if (a.kind == K::Type) {
        typeInto(c, a);
        // Typed text stands for no line, the same rule setText keeps.
        c.selection = -1;
        d.deliver(makeEvent(EventKind::Command, a.id, notify::kEditChange));
        return;
    }
    lineInRange(c, a);
    c.selection = a.index;
    // An editable combo copies the line into its text before the event; a drop-down list derives
    // its text from the selection.
    if (editable)
        c.text = c.lines[size_t(a.index)];
    d.deliver(makeEvent(EventKind::Command, a.id, notify::kSelChange));
}

// Passes the action's index and code to the handler and does not move the bar: scrollPos changes
// when the dialog calls setScrollPos.
void ScriptedDesktop::actOnScrollBar(ScriptedDialog& d, ControlState& c, const Action& a)
{
    mustTake(c, a, a.kind == Action::Kind::Scroll);
    d.deliver(makeEvent(EventKind::Scroll, a.id, a.index, a.code));
}

}  // namespace ui::testing
