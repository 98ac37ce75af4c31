// Dialog 111 on the Qt backend (offscreen) against the simulated demo bus behind the fake line:
// it renders from its template with both lists filled for the demo's sensor module.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "resources/data_display_dialog_111.h"
#include "sensordata/data_display_dialog.h"
#include "support/sim_serial_link.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"
#include "template_checks.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::qt::QtApplication;
using ui::qt::QtDialog;

// Searches the simulated bus for its module, opens the dialog on the resulting table and inspects
// it from within its modal loop. The dialog needs the searched table, so the search has to come
// first.
TEST(DataDisplayGui, RendersWithBothListsFilled)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication qt{1, argv};
    support::SimSerialLink bus;
    ASSERT_TRUE(bus.opened);
    LinkContext& link = bus.link;
    auto table = std::make_unique<ModuleTable>();
    SearchEngine engine(link, *table);
    // The callback lets the search go on while it returns true, so it stops once address 02H is
    // reported. That is enough to find the module at 01H without going through the other
    // addresses.
    runSearch(engine, bus.clock, [](const SearchProgress& p) { return p.address < 0x02; });
    ASSERT_EQ(table->slots[0].address, 0x01);
    auto units = std::make_unique<SensorTables>();
    SensorDataContext cx{link, *table, *units, &qt};

    const ui::DialogTemplate tpl = res::dataDisplayDialogTemplate();
    bool seen = false;
    // The timer can fire only when an event loop runs, which here is the dialog's; by then it is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle().toStdString(), "数据显示");
        guitest::expectBuiltFromTemplate(*d, tpl);
        auto* ids = qobject_cast<QListWidget*>(d->widget(res::kDataIdList));
        auto* values = qobject_cast<QListWidget*>(d->widget(res::kDataValueList));
        ASSERT_EQ(ids->count(), 4);
        ASSERT_EQ(values->count(), 4);
        // Only the first eight characters are compared, which leaves the sensor's own
        // identification out of the check.
        EXPECT_EQ(ids->item(0)->text().left(8).toStdString(), "00(00)->");
        EXPECT_EQ(values->item(0)->text().toStdString(), "00->(--B20--)(+21.500)℃");
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d->widget(res::kDataChannel0))->isChecked());
        // grab paints the dialog into a pixmap, so the drawing code runs even with no screen.
        EXPECT_FALSE(d->grab().isNull());
        // The click ends the modal loop; without it runDataDisplayDialog below would not return.
        qobject_cast<QAbstractButton*>(d->widget(res::kDataExit))->click();
    });
    EXPECT_EQ(runDataDisplayDialog(cx), 1023);
    // Shows that the queued checks really ran; had the timer not fired, none of them could have
    // failed.
    EXPECT_TRUE(seen);
}

// A click on a line of the multiple-selection value list, as the mouse gives it.
void clickLine(QListWidget* list, int row)
{
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // list itself.
    const QPointF at = list->visualItemRect(list->item(row)).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the selection is up to date when clickLine returns.
    QApplication::sendEvent(list->viewport(), &press);
    // On release the left button is the cause of the event but no longer held, hence NoButton for
    // the buttons still down.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

// With two value lines selected, the number set goes to the line clicked last.
TEST(DataDisplayGui, NumberingActsOnTheLineClickedLast)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication qt{1, argv};
    support::SimSerialLink bus;
    ASSERT_TRUE(bus.opened);
    auto table = std::make_unique<ModuleTable>();
    SearchEngine engine(bus.link, *table);
    runSearch(engine, bus.clock, [](const SearchProgress& p) { return p.address < 0x02; });
    auto units = std::make_unique<SensorTables>();
    SensorDataContext cx{bus.link, *table, *units, &qt};

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        auto* ids = qobject_cast<QListWidget*>(d->widget(res::kDataIdList));
        auto* values = qobject_cast<QListWidget*>(d->widget(res::kDataValueList));
        ASSERT_EQ(values->count(), 4);
        // In a multiple-selection list a click toggles its own line and leaves the others, so both
        // lines stay selected and only the order of the clicks tells them apart.
        clickLine(values, 1);
        clickLine(values, 3);
        EXPECT_TRUE(values->item(1)->isSelected());
        EXPECT_TRUE(values->item(3)->isSelected());
        // The index field follows the last click, row 3, and not the first selected line, which
        // would give 01.
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->widget(res::kDataIndexEdit))->text().toStdString(), "03");
        qobject_cast<QLineEdit*>(d->widget(res::kDataNumberEdit))->setText("07");
        qobject_cast<QAbstractButton*>(d->widget(res::kDataNumberSet))->click();
        // Set writes the number to the ID line of row 3 as the ending --07. Row 1 is selected too
        // but must stay without a number.
        EXPECT_TRUE(ids->item(3)->text().endsWith("--07")) << ids->item(3)->text().toStdString();
        EXPECT_FALSE(ids->item(1)->text().contains("--"));
        qobject_cast<QAbstractButton*>(d->widget(res::kDataExit))->click();
    });
    // The dialog returns after the click on exit at the end of the queued steps, so all the checks
    // above have run by then.
    EXPECT_EQ(runDataDisplayDialog(cx), 1023);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace rxq
