// Every dialog in English (offscreen, the application's font): each control's English caption,
// measured with the font, fits the width the template gives the control, so nothing is clipped.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>

#include "resources/auto_sort_dialog_125.h"
#include "resources/comm_dialog_1008.h"
#include "resources/curve_dialogs.h"
#include "resources/data_display_dialog_111.h"
#include "resources/gateway_dialogs.h"
#include "resources/io_dialogs.h"
#include "resources/module_params_1011.h"
#include "resources/more_params_dialogs.h"
#include "resources/search_dialog_1009.h"
#include "resources/terminal_reset_dialogs.h"
#include "resources/texts.h"
#include "support/every_dialog.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_text.h"

namespace rxq {
namespace {

namespace res = resources;

using support::everyDialog;

// Pixels a control's caption needs beside the text itself.
int decoration(const ui::ControlTemplate& c, const QStyle& style)
{
    // The result is added to the text width for controls checked as a single line. Labels do not
    // come here: the test wraps them and moves on first.
    switch (c.kind) {
    case ui::ControlKind::Button:
    case ui::ControlKind::DefaultButton: return 2 * style.pixelMetric(QStyle::PM_ButtonMargin);
    case ui::ControlKind::RadioButton:
        // A push-like radio button is drawn as a button, so it needs a margin on both sides; an
        // ordinary one needs its round indicator and the gap before the label.
        return (c.flags & ui::kPushLike) ? 2 * style.pixelMetric(QStyle::PM_ButtonMargin)
                                         : style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                               style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    case ui::ControlKind::CheckBox:
        return (c.flags & ui::kPushLike) ? 2 * style.pixelMetric(QStyle::PM_ButtonMargin)
                                         : style.pixelMetric(QStyle::PM_IndicatorWidth) +
                                               style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    case ui::ControlKind::GroupBox: return 16;  // the frame's corner and the title's indent
    case ui::ControlKind::Edit: return 6;
    default: return 0;
    }
}

TEST(EnglishDialogs, EveryCaptionFitsItsControl)
{
    // The language has to be set before toQt runs, because the English wording under test comes
    // from that conversion.
    res::setLanguage(res::Language::English);
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    // Qt needs its application object before any widget or font metrics exist. It may also keep
    // and change argv, hence the writable array that outlives it.
    ui::qt::QtApplication qt{1, argv};
    for (const ui::DialogTemplate& tpl : everyDialog()) {
        // The dialog is neither shown nor run, so an empty event handler is enough.
        ui::qt::QtDialog dialog(qt.desktop(), tpl, [](ui::Dialog&, const ui::Event&) {}, nullptr);
        const QFontMetrics fm(dialog.font());
        for (const ui::ControlTemplate& c : tpl.controls) {
            // A list box or bitmap has no caption to measure, and the single-line width says
            // nothing about a multi-line control.
            if (c.text.empty() || c.kind == ui::ControlKind::ListBox || c.kind == ui::ControlKind::Bitmap ||
                (c.flags & ui::kMultiLine))
                continue;
            QString text = ui::qt::toQt(c.text);
            // Converted without toQt, the text stays as the template spells it and serves as the
            // baseline.
            QString chinese = QString::fromStdString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Labels and edits keep their ampersands, so one found there counts towards the width.
            if (c.kind != ui::ControlKind::Label && c.kind != ui::ControlKind::Edit) {
                text.remove(QLatin1Char('&'));  // a mnemonic mark is not drawn
                chinese.remove(QLatin1Char('&'));
            }
            // Template rectangles are in dialog units, which scale with the dialog's font, so the
            // room and the text are measured from the same font.
            const ui::Rect px = ui::qt::unitsToPixels(c.rect, dialog.baseUnits());
            SCOPED_TRACE(testing::Message() << "dialog " << tpl.id << " control " << c.id << " \"" << c.text << "\" -> \""
                                            << text.toStdString() << "\", " << px.width() << "x" << px.height() << " px");
            // A template the Chinese text already overfills is not the translation's doing: the
            // English may take as much room as the Chinese does.
            if (c.kind == ui::ControlKind::Label) {
                // Labels wrap at word breaks: every word fits the width, the lines fit the height.
                const int width = std::max(px.width(), fm.horizontalAdvance(chinese));
                // Wrapping cannot split a word, so the longest word decides the width needed. Runs
                // of blanks and line breaks separate words and yield no empty ones.
                for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    EXPECT_LE(fm.horizontalAdvance(word), width) << word.toStdString();
                // The text wraps at the control's real width; the height of 10000 only keeps the
                // rectangle from limiting the number of lines.
                auto lines = [&](const QString& t) {
                    return fm.boundingRect(QRect(0, 0, px.width(), 10000), Qt::TextWordWrap, t).height() / fm.lineSpacing();
                };
                // With 14 px line spacing, a label 30 px high has room for two lines. One 10 px
                // high divides to zero and is raised to one, and a Chinese text of three lines
                // raises either limit to three.
                EXPECT_LE(lines(text), std::max({1, px.height() / fm.lineSpacing(), lines(chinese)}));
                continue;
            }
            const int extra = decoration(c, *dialog.style());
            // The decoration counts on both sides. In a control 40 px wide with 8 px of
            // decoration, a Chinese text of 52 px sets the limit at 60, so an English text of 50
            // px passes with 58.
            EXPECT_LE(fm.horizontalAdvance(text) + extra, std::max(px.width(), fm.horizontalAdvance(chinese) + extra));
        }
    }
    // The setting outlives the test, so leaving it on English would change what later tests in the
    // same process see.
    res::setLanguage(res::Language::Chinese);
}

// The widgets themselves show the English texts, Qt's own standard buttons included.
TEST(EnglishDialogs, WidgetsAndQtsOwnButtonsAreEnglish)
{
    res::setLanguage(res::Language::English);
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication qt{1, argv};
    const ui::DialogTemplate tpl = res::commDialogTemplate();
    ui::qt::QtDialog dialog(qt.desktop(), tpl, [](ui::Dialog&, const ui::Event&) {}, nullptr);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Comm settings");
    // The leading blank belongs to the caption and is compared as well.
    EXPECT_EQ(qobject_cast<QAbstractButton*>(dialog.widget(res::kCommOpen))->text().toStdString(), " Open");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(dialog.widget(res::kCommExit))->text().toStdString(), "Exit");
    QMessageBox box;
    // button() returns null for a standard button that was not added, so Ok must be set before it
    // is looked up. Its text comes from Qt and not from a template.
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), "OK");
    res::setLanguage(res::Language::Chinese);
}

}  // namespace
}  // namespace rxq
