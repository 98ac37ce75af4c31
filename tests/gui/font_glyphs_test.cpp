// Every character the program shows is drawn by the application's font: none falls into a family
// whose glyph for it is empty.
#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "resources/auto_sort_dialog_125.h"
#include "resources/comm_dialog_1008.h"
#include "resources/curve_dialogs.h"
#include "resources/data_display_dialog_111.h"
#include "resources/gateway_dialogs.h"
#include "resources/io_dialogs.h"
#include "resources/menu_1004.h"
#include "resources/module_params_1011.h"
#include "resources/more_params_dialogs.h"
#include "resources/search_dialog_1009.h"
#include "resources/terminal_reset_dialogs.h"
#include "sensordata/value_decoding.h"
#include "ui/qt/qt_application.h"

namespace {

namespace res = rxq::resources;

// Gathers the texts the program shows, reduces them to distinct printable characters and paints
// each on a small white image to see whether the application's font leaves a mark. Menu texts are
// collected recursively, an item before its children, and join the template captions and decoded
// value texts in one list. Characters that leave the image white are reported together.
void addMenu(const std::vector<ui::MenuItem>& items, std::vector<std::string>& out)
{
    for (const auto& item : items) {
        out.push_back(item.text);
        addMenu(item.children, out);
    }
}

// The captions and control texts of every template, the menu, and the value texts the decoders
// format for every kind byte.
std::vector<std::string> programTexts()
{
    std::vector<std::string> out;
    const ui::DialogTemplate templates[] = {
        res::autoSortDialogTemplate(), res::commDialogTemplate(),     res::curveDialogTemplate(),
        res::humidityDialogTemplate(), res::dataDisplayDialogTemplate(), rxq::gatewaySelectTemplate(),
        rxq::gatewayAddressTemplate(), res::dioDialogTemplate(),      res::ioTestDialogTemplate(),
        res::ituOutputDialogTemplate(), res::ituSettingsDialogTemplate(), res::moduleParamsTemplate(),
        res::alarmParamsTemplate(),    res::portStorageTemplate(),    res::modeChangeWaitTemplate(),
        res::searchDialogTemplate(),   res::terminalTemplate(),       res::resetWaitTemplate(),
    };
    for (const auto& t : templates) {
        out.push_back(t.caption);
        for (const auto& c : t.controls)
            out.push_back(c.text);
    }
    addMenu(res::mainMenu().items, out);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int kind = 0; kind < 256; ++kind) {
        const auto k = static_cast<uint8_t>(kind);
        // Two byte patterns go through three decoders, so each kind adds six texts, 1536 in all.
        // Repeats do no harm, as the test puts the characters in a set.
        for (const rxq::ValueBytes& b : {rxq::ValueBytes{0x91, 0x01, 0x4B, 0x46}, rxq::ValueBytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
            out.push_back(rxq::decodeSensorReading(k, 5583, b).text);
            out.push_back(rxq::decodeItuReading(k, 6243, b).text);
            out.push_back(rxq::decodeMixedReading(k, 6245, b).text);
        }
    }
    out.emplace_back("℃");  // the real-time view's axis labels
    out.emplace_back("%RH");
    return out;
}

bool inks(const QFont& font, QChar c)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter, and with it the drawing, before the pixels are read.
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QString(c));
    }
    // One pixel that is not pure white is enough, so a thin stroke smoothed to grey still counts
    // as ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

TEST(FontGlyphs, EveryCharacterOfTheProgramsTextsInksPixels)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    // Fonts and text painting need the application object, so it is created before the first glyph
    // is drawn.
    ui::qt::QtApplication app{1, argv};
    std::set<char32_t> seen;
    // Decoding to UCS-4 keeps a character outside the basic plane as one entry instead of two
    // surrogates. Spaces are left out because they rightly draw nothing.
    for (const std::string& text : programTexts())
        for (char32_t c : QString::fromStdString(text).toUcs4())
            if (!QChar::isSpace(c) && QChar::isPrint(c))
                seen.insert(c);
    // programTexts adds this character itself, so its absence means that collecting or decoding
    // failed and an empty result below would prove nothing.
    ASSERT_TRUE(seen.count(U'℃'));
    std::string blank;
    // inks takes a single UTF-16 unit, so characters above 0xFFFF are not painted.
    for (char32_t c : seen)
        if (c <= 0xFFFF && !inks(QApplication::font(), QChar(static_cast<char16_t>(c))))
            blank += QString::fromUcs4(&c, 1).toStdString() + " ";
    EXPECT_EQ(blank, "") << "characters drawn as nothing";
}

}  // namespace
