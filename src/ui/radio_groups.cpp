/*
 * Finds a radio button's group by walking back to its start, then forward to its end.
 */
#include "ui/radio_groups.h"

namespace ui {

namespace {
bool isRadio(const ControlTemplate& c) { return c.kind == ControlKind::RadioButton; }
}  // namespace

std::vector<size_t> radioGroup(const DialogTemplate& tpl, size_t index)
{
    const auto& cs = tpl.controls;
    if (index >= cs.size() || !isRadio(cs[index]))
        return {};
    size_t first = index;
    // With radio buttons at 3, 4 and 5 and kGroupStart on 3 and 5, index 4 gives {3, 4}.
    while (first > 0 && !(cs[first].flags & kGroupStart) && isRadio(cs[first - 1]))
        --first;
    std::vector<size_t> group{first};
    for (size_t i = first + 1; i < cs.size() && isRadio(cs[i]) && !(cs[i].flags & kGroupStart); ++i)
        group.push_back(i);
    return group;
}

}  // namespace ui
