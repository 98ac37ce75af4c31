/*
 * Composes the hover hints of the module map, pairing the text made from a module's record with
 * the rectangle of its icon. The rectangles start at cellOrigin, as the drawn icons do, so a
 * change of the grid moves both together.
 */
#include "mainwin/module_tooltip.h"

#include <cstring>

#include "mainwin/module_map.h"
#include "modules/fault_warning.h"
#include "modules/format_text.h"

namespace rxq {

namespace {

// Reads up to the first zero byte, or all N characters when there is none, so a completely filled
// field is not read past its end.
template <size_t N>
std::string fieldString(const std::array<char, N>& field)
{
    return std::string(field.data(), strnlen(field.data(), N));
}

// "通道0 2" for the set bits of a channel mask.
std::string channelList(uint8_t mask)
{
    // Mask 0x25 has bits 0, 2 and 5 set and yields "通道0 2 5".
    std::string out = "通道";
    bool first = true;
    for (int c = 0; c < kChannels; ++c) {
        if (!(mask & (1u << c)))
            continue;
        out += first ? "" : " ";
        out += std::to_string(c);
        first = false;
    }
    return out;
}

// Errors come before warnings. When both masks are zero the fault code itself is shown, so the
// label is not left without text.
std::string faultLine(const ModuleRecord& m)
{
    std::string parts;
    if (m.errorChannels)
        parts = channelList(m.errorChannels) + " 错误";
    if (m.warningChannels)
        parts += (parts.empty() ? "" : "; ") + channelList(m.warningChannels) + " 警告";
    if (parts.empty())
        parts = formatText("故障码 %02XH", unsigned(m.faultCode));
    return "故障: " + parts;
}

}  // namespace

std::string moduleToolTip(const ModuleRecord& m, int baudRate)
{
    std::string tip = "地址: " + moduleLabel(m.address);
    tip += "\n型号: " + std::to_string(m.modelCode);
    if (const std::string name = fieldString(m.moduleName); !name.empty())
        tip += " (" + name + ")";
    tip += "\n波特率: " + std::to_string(baudRate);
    tip += formatText("\n类型码: %02XH  格式码: %02XH", unsigned(m.typeCode & 0xFF), unsigned(m.formatCode & 0xFF));
    tip += "\n固件版本: " + fieldString(m.firmwareVersion);
    if (faultNeedsWarning(m.faultCode))
        tip += "\n" + faultLine(m);
    return tip;
}

std::vector<ui::HoverTip> moduleMapTips(const ModuleTable& table, int baudRate)
{
    std::vector<ui::HoverTip> tips;
    if (!table.modulesReady)
        return tips;
    // A negative count becomes 0 and a large one kMaxModules before slots are indexed.
    const int count = std::min(std::max(table.moduleCount, 0), kMaxModules);
    for (int slot = 0; slot < count; ++slot) {
        const ui::Point p = cellOrigin(slot);
        // The added 1 makes a square of 33, the size cellAt accepts: slot 0 spans 20 to 53.
        tips.push_back({{p.x, p.y, p.x + kMapIconWidth + 1, p.y + kMapIconHeight + 1},
                        moduleToolTip(table.slots[size_t(slot)], baudRate)});
    }
    return tips;
}

}  // namespace rxq
