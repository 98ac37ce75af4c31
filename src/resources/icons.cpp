/*
 * Draws the module icons and the class icon pixel by pixel and maps between model codes and icon
 * numbers. The table kModuleIcons is the link: one lookup goes from model to its two numbers, the
 * other from a number back to model and look, which then select band colour, label and ground.
 * Unknown models and numbers end at the default icon.
 */
#include "resources/icons.h"

#include <string>

#include "resources/pixel_font.h"

namespace rxq::resources {

namespace {

// Colours are written as 0xAARRGGBB, with the top byte FF for every drawn pixel.
constexpr uint32_t kOutline = 0xFF202020;
constexpr uint32_t kBodyNormal = 0xFFD8D8D8;
constexpr uint32_t kBodyCurrent = 0xFFFFFFFF;
constexpr uint32_t kGround = 0xFFFFFF40;
constexpr uint32_t kFrame = 0xFFE00000;
constexpr uint32_t kPin = 0xFF806020;
constexpr uint32_t kLed = 0xFF00A000;
constexpr uint32_t kWhiteInk = 0xFFFFFFFF;
constexpr uint32_t kDarkInk = 0xFF000000;

// The band colour of a model: families share a hue, members differ in shade.
uint32_t bandColour(int modelCode)
{
    switch (modelCode) {
    case 5584: return 0xFF1E7A1E;
    case 5585: return 0xFF2E9A3E;
    case 5586: return 0xFF0F5A2A;
    case 5784: return 0xFF1E4AB4;
    case 5785: return 0xFF3C6ED8;
    case 5786: return 0xFF14307A;
    case 5883: return 0xFFC86400;
    case 5884: return 0xFFE08A1E;
    case 5886: return 0xFF9A4A00;
    case 6183: return 0xFF00868A;
    case 6184: return 0xFF7A2EA0;
    case 6243: return 0xFFB41E1E;
    case 6245: return 0xFFD24678;
    case 6246: return 0xFF8C1E50;
    case 6281: return 0xFF6E5030;
    default: return 0xFF707070;
    }
}

void fill(ui::Image& img, int x0, int y0, int x1, int y1, uint32_t c)
{
    // The right and bottom bounds are excluded: 3 to 29 paints columns 3 to 28.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            img.set(x, y, c);
}

void outline(ui::Image& img, int x0, int y0, int x1, int y1, uint32_t c)
{
    // Takes the same bounds as fill, so the border lies on the outermost painted pixels, not
    // around them.
    for (int x = x0; x < x1; ++x) {
        img.set(x, y0, c);
        img.set(x, y1 - 1, c);
    }
    for (int y = y0; y < y1; ++y) {
        img.set(x0, y, c);
        img.set(x1 - 1, y, c);
    }
}

// modelCode 0: the default icon, a box with a question mark.
ui::Image drawModule(int modelCode, bool current)
{
    // Without the current look, pixels outside the body and pins keep this 0.
    ui::Image img(kIconSize, kIconSize, 0);
    if (current) {
        fill(img, 0, 0, kIconSize, kIconSize, kGround);
        outline(img, 0, 0, kIconSize, kIconSize, kFrame);
    }
    // Body with the band on top.
    fill(img, 3, 3, 29, 27, current ? kBodyCurrent : kBodyNormal);
    fill(img, 4, 4, 28, 13, bandColour(modelCode));
    // Drawn after the body so that its edge is not painted over; the band starts one pixel further
    // in.
    outline(img, 3, 3, 29, 27, kOutline);
    // The remainder keeps the label to four digits at most, as the band has room for little more.
    const std::string label = modelCode ? std::to_string(modelCode % 10000) : "?";
    // Centres the text on x = 16, rounding half the width up: a width of 23 gives 16 - 12 = 4.
    drawPixelText(img, 16 - (pixelTextWidth(label) + 1) / 2, 6, label, kWhiteInk);
    // Channel lamps and the terminal pins along the bottom edge.
    for (int i = 0; i < 4; ++i)
        fill(img, 7 + i * 5, 17, 9 + i * 5, 19, modelCode ? kLed : kDarkInk);
    // The pins begin at row 27, just below the body's last row 26.
    for (int i = 0; i < 5; ++i)
        fill(img, 6 + i * 5, 27, 8 + i * 5, 30, kPin);
    return img;
}

}  // namespace

ModuleIconIds moduleIconIds(int modelCode)
{
    for (const auto& m : kModuleIcons)
        if (m.modelCode == modelCode)
            return m;
    // The caller's model code is handed back, so only the icon numbers show that the model was not
    // found.
    return {modelCode, kDefaultModuleIcon, kDefaultModuleIcon};
}

std::vector<int> moduleIconNumbers()
{
    std::vector<int> ids;
    for (const auto& m : kModuleIcons) {
        ids.push_back(m.current);
        ids.push_back(m.normal);
    }
    ids.push_back(kDefaultModuleIcon);
    return ids;
}

ui::Image moduleIcon(int resourceId)
{
    // The numbers follow no pattern that tells the look: 5585 has 119 as current and 120 as
    // normal, 5586 has 122 and 121. Hence both columns are compared.
    for (const auto& m : kModuleIcons) {
        if (m.current == resourceId)
            return drawModule(m.modelCode, true);
        if (m.normal == resourceId)
            return drawModule(m.modelCode, false);
    }
    // Number 1002 also arrives here, since the table does not contain it.
    return drawModule(0, false);
}

ui::Image classIcon()
{
    // Three modules on a bus line.
    ui::Image img(kIconSize, kIconSize, 0);
    // The bus fills rows 24 and 25; the stems below each box end at row 23 and so touch it.
    fill(img, 1, 24, 31, 26, kOutline);
    const uint32_t colours[] = {0xFF1E7A1E, 0xFF1E4AB4, 0xFFB41E1E};
    for (int i = 0; i < 3; ++i) {
        const int x = 2 + i * 10;
        fill(img, x, 6, x + 8, 20, kBodyNormal);
        fill(img, x + 1, 7, x + 7, 11, colours[i]);
        outline(img, x, 6, x + 8, 20, kOutline);
        fill(img, x + 3, 20, x + 5, 24, kOutline);
    }
    return img;
}

}  // namespace rxq::resources
