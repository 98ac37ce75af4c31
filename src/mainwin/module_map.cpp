/*
 * Lays the module table out as a grid of labelled icons, draws it and turns a mouse position back
 * into a slot. Drawing and hit testing share the same origin, pitch and icon size, so a click
 * finds the slot drawn under it. Slots fill the grid row by row from the top left.
 */
#include "mainwin/module_map.h"

#include <cstdio>

#include "resources/icons.h"

namespace rxq {

// Slot 10 is column 2 of row 1, so its icon starts at x = 20 + 2 * 82 = 184 and y = 20 + 82 = 102.
ui::Point cellOrigin(int slot)
{
    return {kMapLeft + (slot % kMapColumns) * kMapPitchX, kMapTop + (slot / kMapColumns) * kMapPitchY};
}

ui::Point labelOrigin(int slot)
{
    const ui::Point p = cellOrigin(slot);
    return {p.x, p.y + kMapLabelDy};
}

std::string moduleLabel(uint8_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02XH", static_cast<unsigned>(address));
    return text;
}

int mapIconId(int modelCode, bool current)
{
    const resources::ModuleIconIds ids = resources::moduleIconIds(modelCode);
    return current ? ids.current : ids.normal;
}

namespace {

// The first band containing v, or -1.
int band(int v, int origin, int pitch, int size, int count)
{
    for (int i = 0; i < count; ++i) {
        const int lo = origin + pitch * i;
        // With the map's numbers, 20 to 52 is band 0, 53 to 101 is the gap and 102 starts band 1.
        if (v >= lo && v <= lo + size)
            return i;
    }
    return -1;
}

}  // namespace

int cellAt(ui::Point p)
{
    const int row = band(p.y, kMapTop, kMapPitchY, kMapIconHeight, kMapRows);
    const int column = band(p.x, kMapLeft, kMapPitchX, kMapIconWidth, kMapColumns);
    if (row < 0 || column < 0)
        return -1;
    return row * kMapColumns + column;
}

int selectModuleAt(ModuleTable& table, ui::Point p)
{
    const int cell = cellAt(p);
    // The grid has 64 cells, but those from moduleCount on are empty places and must not become
    // current.
    if (cell < 0 || cell >= table.moduleCount)
        return -1;
    table.currentModule = cell;
    return 0;
}

int hitCurrentModule(const ModuleTable& table, ui::Point p)
{
    const int cell = cellAt(p);
    if (cell < 0 || cell >= table.moduleCount)
        return -1;
    return cell == table.currentModule ? 0 : -2;
}

MapIcons::MapIcons()
{
    for (int id : resources::moduleIconNumbers())
        icons_.emplace(id, resources::moduleIcon(id));
}

const ui::Image& MapIcons::icon(int resourceId) const
{
    // The fallback is used without a check, so moduleIconNumbers() has to include
    // kDefaultModuleIcon. The returned reference lasts as long as this MapIcons.
    auto it = icons_.find(resourceId);
    if (it == icons_.end())
        it = icons_.find(resources::kDefaultModuleIcon);
    return it->second;
}

void drawModuleCell(ui::Canvas& canvas, const MapIcons& icons, const ModuleRecord& module, int slot, bool current)
{
    const ui::Point at = cellOrigin(slot);
    canvas.drawImage(at.x, at.y, icons.icon(mapIconId(module.modelCode, current)));
    const ui::Point label = labelOrigin(slot);
    canvas.text(label.x, label.y, moduleLabel(module.address), current ? kCurrentLabelColor : kLabelColor);
}

void drawModuleMap(ui::Canvas& canvas, const ui::Rect& clientRect, const ModuleTable& table, const MapIcons& icons)
{
    // Clearing comes before the ready check so that a map drawn earlier disappears when the table
    // is no longer ready.
    canvas.fillRect(clientRect, kMapBackground);
    if (!table.modulesReady)
        return;
    const int count = table.moduleCount < kMaxModules ? table.moduleCount : kMaxModules;
    for (int slot = 0; slot < count; ++slot)
        drawModuleCell(canvas, icons, table.slots[static_cast<size_t>(slot)], slot, slot == table.currentModule);
}

}  // namespace rxq
