// What the scripted operator does to a dialog's controls, apart from the loops that play the
// script: a new control kind is added here.
#include <algorithm>

#include "ui/testing/scripted_desktop.h"

namespace ui::testing {

namespace {

std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

}  // namespace

void ScriptedDesktop::performOnDialog(ScriptedDialog& d, Action& a)
{
    using K = Action::Kind;
    auto usable = [&](std::initializer_list<ControlKind> kinds) -> ControlState& {
        ControlState& c = d.mutableControl(a.id);
        if (std::find(kinds.begin(), kinds.end(), c.tpl.kind) == kinds.end())
            fail("cannot " + a.describe() + ": control " + std::to_string(a.id) + " is not of a kind that takes it");
        if (!c.enabled || !c.visible)
            fail("cannot " + a.describe() + ": control " + std::to_string(a.id) + " is " +
                 (c.enabled ? "hidden" : "disabled"));
        return c;
    };
    auto lineInRange = [&](const ControlState& c) {
        if (a.index < 0 || size_t(a.index) >= c.lines.size())
            fail("cannot " + a.describe() + ": it has " + std::to_string(c.lines.size()) + " lines");
    };
    switch (a.kind) {
    case K::Click: {
        ControlState& c = usable({ControlKind::Button, ControlKind::DefaultButton, ControlKind::RadioButton,
                                  ControlKind::CheckBox});
        if (c.tpl.kind == ControlKind::CheckBox)
            c.checked = !c.checked;
        else if (c.tpl.kind == ControlKind::RadioButton)
            d.checkRadio(a.id);
        d.deliver(makeEvent(EventKind::Command, a.id, notify::kClicked));
        return;
    }
    case K::Type: {
        ControlState& c = usable({ControlKind::Edit, ControlKind::ComboBox});
        if (c.tpl.flags & kReadOnly)
            fail("cannot " + a.describe() + ": the edit is read-only");
        c.text = (c.tpl.flags & kUpperCase) ? upperAscii(a.text) : a.text;
        if (c.tpl.kind == ControlKind::ComboBox)
            c.selection = -1;
        d.deliver(makeEvent(EventKind::Command, a.id, notify::kEditChange));
        return;
    }
    case K::ChooseLine:
    case K::DoubleClickLine: {
        ControlState& c = usable({ControlKind::ListBox});
        lineInRange(c);
        const size_t i = size_t(a.index);
        c.current = a.index;
        if (!(c.tpl.flags & kMultiSelect))
            c.selection = a.index;
        else
            c.selected[i] = a.kind == K::DoubleClickLine ? true : !c.selected[i];
        if (c.tpl.flags & kNotify) {
            d.deliver(makeEvent(EventKind::Command, a.id, notify::kSelChange));
            if (a.kind == K::DoubleClickLine && !d.ended())
                d.deliver(makeEvent(EventKind::Command, a.id, notify::kDblClick));
        }
        return;
    }
    case K::ChooseItem: {
        ControlState& c = usable({ControlKind::DropDownList, ControlKind::ComboBox});
        lineInRange(c);
        c.selection = a.index;
        if (c.tpl.kind == ControlKind::ComboBox)
            c.text = c.lines[size_t(a.index)];
        d.deliver(makeEvent(EventKind::Command, a.id, notify::kSelChange));
        return;
    }
    case K::Scroll:
        usable({ControlKind::ScrollBar});
        d.deliver(makeEvent(EventKind::Scroll, a.id, a.index, a.code));
        return;
    case K::CloseBox: d.deliver(makeEvent(EventKind::Close)); return;
    default:
        fail("cannot " + a.describe() + ": dialog " + std::to_string(d.templateId()) + " is on screen");
    }
}

}  // namespace ui::testing
