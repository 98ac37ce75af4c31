#pragma once
// Which radio buttons of a template form one group: a group starts at a radio button with
// kGroupStart (or after any control that is not a radio button) and runs to the next such start.
#include <vector>

#include "ui/dialog_template.h"

namespace ui {

// Indices into tpl.controls of the radio buttons grouped with the one at `index` (itself included);
// empty when that control is not a radio button.
std::vector<size_t> radioGroup(const DialogTemplate& tpl, size_t index);

}  // namespace ui
