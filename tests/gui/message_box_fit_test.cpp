// A message box with a short text and a long caption is wide enough to show its caption whole
// beside the title bar's buttons (offscreen, the application's font).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include "ui/qt/qt_application.h"

namespace {

TEST(MessageBoxFit, TheBoxIsAsWideAsItsCaption)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication qt{1, argv};
    const std::string caption = "A caption much wider than the one short word of text below it";
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        needed = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) + ui::qt::kTitleBarAllowance;
        box->escapeButton()->click();
    });
    qt.desktop().message({"OK!", caption, ui::Icon::Warning, ui::Buttons::Ok});
    EXPECT_GT(needed, ui::qt::kTitleBarAllowance);
    EXPECT_GE(width, needed);
}

}  // namespace
