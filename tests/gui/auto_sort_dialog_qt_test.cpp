// Dialog 125 in the Qt backend: its arrows move the trigger temperature, also from the top of the
// bar, and confirm takes the settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "resources/auto_sort_dialog_125.h"
#include "sensordata/auto_sort_dialog.h"
#include "sensordata/sensor_tables.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace {

using namespace rxq::resources;

TEST(AutoSortDialogQt, ArrowsMoveTheThresholdAndConfirmTakesTheRange)
{
    // QApplication keeps references to argc and argv, so the name and the array must live as long
    // as the application object.
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication app{1, argv};
    rxq::AutoSortSettings settings;
    std::string shown;
    // runAutoSortDialog blocks until the dialog closes, so the user's part is queued beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        auto* dialog = dynamic_cast<ui::qt::QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* bar = qobject_cast<QScrollBar*>(dialog->widget(kAutoSortScroll));
        ASSERT_NE(bar, nullptr);
        // Three steps one way and one back leave a net move of two. triggerAction takes the path
        // of a click on the arrow, which setting the value directly would bypass.
        for (int i = 0; i < 3; ++i)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The text is copied while the dialog is still open, since the click on confirm ends it.
        shown = dialog->text(kAutoSortThreshold);
        qobject_cast<QLineEdit*>(dialog->widget(kAutoSortEnd))->setText("5");
        qobject_cast<QAbstractButton*>(dialog->widget(kAutoSortConfirm))->click();
    });
    EXPECT_EQ(rxq::runAutoSortDialog(app, settings, 8), kAutoSortConfirm);
    EXPECT_EQ(shown, "+34.0℃");
    // The stored threshold must be the temperature that was shown, not just a position of the bar.
    EXPECT_EQ(settings.sortThreshold, 34.0f);
    EXPECT_EQ(settings.sortEnd, 5);
}

}  // namespace
