// Grid geometry, hit tests and drawing of the module map.
#include <gtest/gtest.h>

#include "mainwin/module_map.h"
#include "resources/icons.h"
#include "ui/testing/raster_canvas.h"

namespace rxq {
namespace {

TEST(ModuleMapGeometry, CellsAndLabelsOnTheEightByEightGrid)
{
    // The pitch is 82 pixels in both directions from a first icon at (20, 20), with slots running
    // row by row. Slot 9 is column 1 of row 1, so 20 + 82 = 102 on each axis, and slot 63 is 20 +
    // 7 * 82 = 594.
    struct Case {
        int slot;
        ui::Point icon;
    } cases[] = {{0, {20, 20}}, {7, {594, 20}}, {8, {20, 102}}, {9, {102, 102}}, {63, {594, 594}}};
    for (const auto& c : cases) {
        EXPECT_EQ(cellOrigin(c.slot), c.icon) << c.slot;
        EXPECT_EQ(labelOrigin(c.slot), (ui::Point{c.icon.x, c.icon.y + 40})) << c.slot;
    }
}

TEST(ModuleMapGeometry, IconSquareIsThirtyThreePixelsAndNothingBesideIt)
{
    // Both edges are inclusive: an icon at 20 covers 20 to 52, so 53 already misses. Column 7
    // covers 594 to 626.
    struct Case {
        ui::Point p;
        int cell;
    } cases[] = {
        {{20, 20}, 0},   {{52, 52}, 0},   {{53, 52}, -1},  {{19, 30}, -1},  {{60, 30}, -1},
        {{102, 102}, 9}, {{134, 134}, 9}, {{626, 20}, 7},  {{627, 20}, -1},
        // Right of the last column of row 0, and below the last row: outside every icon.
        {{700, 30}, -1}, {{30, 700}, -1}, {{700, 700}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellAt(c.p), c.cell) << c.p.x << "," << c.p.y;
}

TEST(ModuleMapHits, SelectionAndTheCurrentModule)
{
    ModuleTable t;
    t.moduleCount = 10;
    t.currentModule = 3;

    // Three outcomes are kept apart: 0 for the current module's icon, -2 for another occupied
    // slot, -1 where there is no module.
    EXPECT_EQ(hitCurrentModule(t, cellOrigin(3)), 0);
    EXPECT_EQ(hitCurrentModule(t, cellOrigin(9)), -2);
    EXPECT_EQ(hitCurrentModule(t, cellOrigin(10)), -1);  // empty cell
    EXPECT_EQ(hitCurrentModule(t, {700, 30}), -1);

    EXPECT_EQ(selectModuleAt(t, cellOrigin(10)), -1);
    EXPECT_EQ(t.currentModule, 3);
    // Beside row 0's last icon: with ten modules this would have been slot 8.
    EXPECT_EQ(selectModuleAt(t, {700, 30}), -1);
    EXPECT_EQ(t.currentModule, 3);
    // The point is 16 right of and 8 below slot 9's origin, and 9 is the last index valid with ten
    // modules.
    EXPECT_EQ(selectModuleAt(t, {118, 110}), 0);
    EXPECT_EQ(t.currentModule, 9);
}

TEST(ModuleMapHits, FiveModulesAndAClickBetweenIcons)
{
    ModuleTable t;
    t.moduleCount = 5;
    EXPECT_EQ(selectModuleAt(t, {60, 30}), -1);
    EXPECT_EQ(t.currentModule, 0);
}

TEST(ModuleMapIcons, ByModelAndSelection)
{
    EXPECT_EQ(mapIconId(5585, true), 119);
    EXPECT_EQ(mapIconId(5585, false), 120);
    EXPECT_EQ(mapIconId(6281, true), 159);
    EXPECT_EQ(mapIconId(5583, true), 1002);
    // Unlike 5585, this model has the same icon whether selected or not.
    EXPECT_EQ(mapIconId(5583, false), 1002);
    EXPECT_EQ(moduleLabel(0x0A), "0AH");
    EXPECT_EQ(moduleLabel(0xF0), "F0H");
}

// Every opaque pixel of the icon is on the canvas at (x, y).
bool iconAt(const ui::testing::RasterCanvas& canvas, const ui::Image& icon, ui::Point at)
{
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const uint32_t px = icon.at(x, y);
            // Pixels that are not fully opaque are skipped because what ends up on the canvas
            // there may depend on the background.
            if ((px >> 24) != 0xFF)
                continue;
            const ui::Color c = canvas.pixel(at.x + x, at.y + y);
            if (ui::argb(c) != px)
                return false;
        }
    return true;
}

TEST(ModuleMapDrawing, ClearsThenDrawsReadySlotsOnly)
{
    MapIcons icons;
    ModuleTable t;
    t.moduleCount = 2;
    t.currentModule = 1;
    t.slots[0].address = 0x12;
    t.slots[0].modelCode = 5584;
    t.slots[1].address = 0xF0;
    t.slots[1].modelCode = 5583;

    ui::testing::RasterCanvas canvas(784, 540, ui::kBlack);
    drawModuleMap(canvas, {0, 0, 784, 540}, t, icons);
    // The canvas starts black, so a full count of white pixels can only come from the clearing.
    EXPECT_EQ(canvas.count({0, 0, 784, 540}, ui::kWhite), 784 * 540);  // not ready: only cleared

    t.modulesReady = true;
    drawModuleMap(canvas, {0, 0, 784, 540}, t, icons);
    EXPECT_TRUE(iconAt(canvas, resources::moduleIcon(127), cellOrigin(0)));
    EXPECT_TRUE(iconAt(canvas, resources::moduleIcon(1002), cellOrigin(1)));
    EXPECT_EQ(canvas.textsAt(20, 60), (std::vector<ui::testing::TextRecord>{{20, 60, "12H", ui::kBlack}}));
    // Slot 1 is the current module, hence red where slot 0's label is black. Both labels sit 40
    // below their icon origins, at y = 60.
    EXPECT_EQ(canvas.textsAt(102, 60), (std::vector<ui::testing::TextRecord>{{102, 60, "F0H", ui::kRed}}));
    // Exactly two texts means no label was drawn for slots beyond moduleCount.
    EXPECT_EQ(canvas.texts().size(), 2u);
}

}  // namespace
}  // namespace rxq
