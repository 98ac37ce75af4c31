#pragma once
// A menu bar as data: items with command numbers, and popups holding items.
#include <string>
#include <vector>

namespace ui {

struct MenuItem {
    int command = 0;  // 0 for a popup
    std::string text;
    std::vector<MenuItem> children;  // non-empty: a popup
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItem> items;
};

}  // namespace ui
