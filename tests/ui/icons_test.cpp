// The map icons are told apart by model and by the current look.
#include <gtest/gtest.h>

#include <set>

#include "resources/icons.h"

namespace {

using namespace rxq::resources;

int groundPixels(const ui::Image& img)
{
    // Counts exact matches of the whole 32-bit value, so a pixel of the same colour with another
    // alpha byte is not counted.
    int n = 0;
    for (uint32_t p : img.pixels)
        n += p == 0xFFFFFF40;
    return n;
}

TEST(ModuleIcons, EveryNumberHasItsOwnReadablePicture)
{
    std::set<std::vector<uint32_t>> seen;
    for (int id : moduleIconNumbers()) {
        const ui::Image img = moduleIcon(id);
        ASSERT_EQ(img.width, 32);
        ASSERT_EQ(img.height, 32);
        // insert() reports false when an identical pixel vector is already in the set, which names
        // the second icon of a matching pair.
        EXPECT_TRUE(seen.insert(img.pixels).second) << "icon " << id << " looks like another";
    }
    EXPECT_EQ(seen.size(), 31u);
    EXPECT_FALSE(seen.count(classIcon().pixels));
}

TEST(ModuleIcons, CurrentLookIsHighlightedAndNormalLookIsNot)
{
    for (const auto& m : kModuleIcons) {
        EXPECT_GT(groundPixels(moduleIcon(m.current)), 100) << m.modelCode;
        EXPECT_EQ(groundPixels(moduleIcon(m.normal)), 0) << m.modelCode;
        // The top byte is the alpha: zero in the corner lets the map show through.
        EXPECT_EQ(moduleIcon(m.normal).at(0, 0) >> 24, 0u) << "normal look keeps the map's ground";
    }
}

TEST(ModuleIcons, UnknownModelsAndNumbersGiveTheDefaultIcon)
{
    // 5583 has no icons of its own, so both looks fall back; 9999 tests the second fallback, from
    // an unknown icon number to the default picture.
    const auto ids = moduleIconIds(5583);
    EXPECT_EQ(ids.current, kDefaultModuleIcon);
    EXPECT_EQ(ids.normal, kDefaultModuleIcon);
    EXPECT_EQ(moduleIconIds(6184).current, 140);
    EXPECT_EQ(moduleIcon(9999).pixels, moduleIcon(kDefaultModuleIcon).pixels);
}

}  // namespace
