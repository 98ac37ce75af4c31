#pragma once
// The module icons of the map and the class icon of the main window, drawn by our own code: a module
// box with a colour band of its model family and its four-digit model code; the current look sits on
// a yellow ground inside a red frame, so the selection shows at a glance.
#include <array>
#include <vector>

#include "ui/image.h"

namespace rxq::resources {

inline constexpr int kIconSize = 32;
inline constexpr int kClassIcon = 304;
inline constexpr int kDefaultModuleIcon = 1002;  // models without icons of their own, either look

struct ModuleIconIds {
    int modelCode;
    int current;  // icon when the module is the current one
    int normal;
};

inline constexpr std::array<ModuleIconIds, 15> kModuleIcons{{
    {5584, 126, 127},
    {5585, 119, 120},
    {5586, 122, 121},
    {5784, 128, 129},
    {5785, 130, 131},
    {5786, 151, 152},
    {5883, 156, 157},
    {5884, 132, 133},
    {5886, 154, 155},
    {6183, 123, 124},
    {6184, 140, 141},
    {6243, 135, 136},
    {6245, 162, 163},
    {6246, 166, 167},
    {6281, 159, 160},
}};

// The icon numbers for a model; {modelCode, 1002, 1002} for a model not in the table.
ModuleIconIds moduleIconIds(int modelCode);

// Every module icon number, 1002 included.
std::vector<int> moduleIconNumbers();

// A 32 x 32 module icon by its number; an unknown number gives icon 1002.
ui::Image moduleIcon(int resourceId);

// Icon 304.
ui::Image classIcon();

}  // namespace rxq::resources
