// Dialog 111 on the Qt backend (offscreen) against the simulated demo bus behind the fake line:
// it renders from its template with both lists filled for the demo's sensor module.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QTimer>

#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "resources/data_display_dialog_111.h"
#include "sensordata/data_display_dialog.h"
#include "support/sim_far_end.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::qt::QtApplication;
using ui::qt::QtDialog;

TEST(DataDisplayGui, RendersWithBothListsFilled)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication qt{1, argv};
    auto sim = support::simulatedBus("demo");
    platform::VirtualClock clock;
    platform::FakeSerialLine line{clock, &sim->farEnd, false};
    platform::FakeSerialPorts ports;
    ports.add("/fake/com1", line);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    link.env = [](std::string_view n) -> std::optional<std::string> {
        return n == "RXQ5300_COM1" ? std::optional<std::string>("/fake/com1") : std::nullopt;
    };
    ASSERT_EQ(openSerialLink(link), 1);
    auto table = std::make_unique<ModuleTable>();
    StorageAlarmParams alarms;
    SearchEngine engine(link, *table, alarms);
    runSearch(engine, clock, [](const SearchProgress& p) { return p.address < 0x02; });
    ASSERT_EQ(table->slots[0].address, 0x01);
    auto units = std::make_unique<SensorTables>();
    SensorDataContext cx{link, *table, *units, &qt};

    const ui::DialogTemplate tpl = res::dataDisplayDialogTemplate();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle().toStdString(), "数据显示");
        for (const ui::ControlTemplate& c : tpl.controls) {
            if (c.id < 0)
                continue;
            QWidget* w = d->widget(c.id);
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_TRUE(d->rect().contains(w->geometry())) << c.id;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                EXPECT_EQ(b->text().toStdString(), c.text) << c.id;
            }
        }
        auto* ids = qobject_cast<QListWidget*>(d->widget(res::kDataIdList));
        auto* values = qobject_cast<QListWidget*>(d->widget(res::kDataValueList));
        ASSERT_EQ(ids->count(), 4);
        ASSERT_EQ(values->count(), 4);
        EXPECT_EQ(ids->item(0)->text().left(8).toStdString(), "00(00)->");
        EXPECT_EQ(values->item(0)->text().toStdString(), "00->(--B20--)(+21.500)℃");
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d->widget(res::kDataChannel0))->isChecked());
        EXPECT_FALSE(d->grab().isNull());
        qobject_cast<QAbstractButton*>(d->widget(res::kDataExit))->click();
    });
    EXPECT_EQ(runDataDisplayDialog(cx), 1023);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace rxq
