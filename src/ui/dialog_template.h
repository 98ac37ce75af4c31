#pragma once
// Dialogs as data: numeric control ids, control kinds, texts and positions in dialog units
// (a dialog unit is 1/4 of the average character width horizontally and 1/8 of the character
// height vertically; the backends convert to pixels).
#include <string>
#include <utility>
#include <vector>

#include "ui/geometry.h"

namespace ui {

enum class ControlKind {
    Button,         // push button
    DefaultButton,  // push button that Enter presses
    RadioButton,    // auto radio button; groups: ui/radio_groups.h
    CheckBox,       // auto check box
    Edit,           // single-line edit
    ListBox,        // list of lines
    DropDownList,   // combo box: choose from the list only
    ComboBox,       // editable combo box
    ScrollBar,      // vertical scroll bar
    GroupBox,       // frame with a caption
    Label,          // static text
    Bitmap,         // static picture; its image is set by id at run time
    ProgressBar,    // horizontal bar showing how far a long run has come
};

// Style flags of a control.
enum ControlFlags : unsigned {
    kNone = 0,
    kReadOnly = 1u << 0,     // Edit: not editable by the operator
    kUpperCase = 1u << 1,    // Edit: typed letters become upper case
    kMultiSelect = 1u << 2,  // ListBox: several lines may be selected
    kPushLike = 1u << 3,     // RadioButton/CheckBox: drawn as a push button
    kGroupStart = 1u << 4,   // starts a new radio group
    kNotify = 1u << 5,       // ListBox: reports selection changes and double clicks
    kDisabled = 1u << 6,     // starts disabled
    kHidden = 1u << 7,       // starts hidden
    kMultiLine = 1u << 8,    // Edit: several lines, text with \r\n
    kVScroll = 1u << 9,      // ListBox/Edit: permanent vertical scroll bar
};

struct ControlTemplate {
    int id = -1;  // -1: a control nobody refers to (labels, frames)
    ControlKind kind = ControlKind::Label;
    std::string text;
    Rect rect;  // dialog units
    unsigned flags = kNone;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0;   // dialog units
    int height = 0;  // dialog units
    std::vector<ControlTemplate> controls{};

    // Appends a control; the reference lets a caller adjust it in place.
    ControlTemplate& add(int controlId, ControlKind kind, std::string text, Rect rect, unsigned flags = kNone)
    {
        return controls.emplace_back(ControlTemplate{controlId, kind, std::move(text), rect, flags});
    }

    const ControlTemplate* find(int controlId) const
    {
        for (const auto& c : controls)
            if (c.id == controlId)
                return &c;
        return nullptr;
    }
};

// Notification codes carried with a command, as the window system numbers them.
namespace notify {
inline constexpr int kClicked = 0;    // buttons; also menu commands
inline constexpr int kSelChange = 1;  // list and combo boxes
inline constexpr int kDblClick = 2;   // list boxes
inline constexpr int kEditChange = 0x300;
}  // namespace notify

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

}  // namespace ui
