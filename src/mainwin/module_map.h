#pragma once
// The module map of the main window: one 32 x 32 icon per slot of the module table on an 8 x 8
// grid, with the module's address "%02XH" under it, red for the current module.
#include <map>
#include <string>

#include "modules/module_table.h"
#include "ui/canvas.h"
#include "ui/geometry.h"
#include "ui/image.h"

namespace rxq {

inline constexpr int kMapColumns = 8;
inline constexpr int kMapRows = 8;
inline constexpr int kMapIconWidth = 32;
inline constexpr int kMapIconHeight = 32;
inline constexpr int kMapCellGapX = 50;
inline constexpr int kMapCellGapY = 50;
inline constexpr int kMapLeft = 20;
inline constexpr int kMapTop = 20;
inline constexpr int kMapLabelDy = 40;
inline constexpr int kMapPitchX = kMapIconWidth + kMapCellGapX;  // 82
inline constexpr int kMapPitchY = kMapIconHeight + kMapCellGapY; // 82

inline constexpr ui::Color kMapBackground = ui::kWhite;
inline constexpr ui::Color kCurrentLabelColor = ui::kRed;
inline constexpr ui::Color kLabelColor = ui::kBlack;

// Top-left corner of a slot's icon, and of its label.
ui::Point cellOrigin(int slot);
ui::Point labelOrigin(int slot);
// "%02XH".
std::string moduleLabel(uint8_t address);
// The icon number of a model, in its current or normal look.
int mapIconId(int modelCode, bool current);

// The grid cell whose icon square (both bounds inclusive: 33 x 33 pixels) holds p, -1 when p lies
// outside every icon. A point beside the icons never stands for some other cell.
int cellAt(ui::Point p);

// 0 after making the hit module current; -1 when no occupied slot is hit (nothing changes).
int selectModuleAt(ModuleTable& table, ui::Point p);
// 0: the current module's icon; -1: no occupied slot; -2: another module.
int hitCurrentModule(const ModuleTable& table, ui::Point p);

// The module icons, drawn once when the main window is created.
class MapIcons {
public:
    MapIcons();
    // The icon by number; icon 1002 for a number without one.
    const ui::Image& icon(int resourceId) const;

private:
    std::map<int, ui::Image> icons_;
};

// Clears the client area and, when the table is ready, draws every slot.
void drawModuleMap(ui::Canvas& canvas, const ui::Rect& clientRect, const ModuleTable& table, const MapIcons& icons);
void drawModuleCell(ui::Canvas& canvas, const MapIcons& icons, const ModuleRecord& module, int slot, bool current);

}  // namespace rxq
