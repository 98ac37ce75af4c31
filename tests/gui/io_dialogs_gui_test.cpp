// The IO dialogs on the Qt backend (offscreen): built from their templates, with the lamps of the
// digital IO dialog and the unit list of the IO test read from a simulated bus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "app/app.h"
#include "io/dio_dialog.h"
#include "io/io_test_dialog.h"
#include "io/itu_output_dialog.h"
#include "io/itu_settings_dialog.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "resources/io_dialogs.h"
#include "support/sim_far_end.h"
#include "template_checks.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::qt::QtApplication;
using ui::qt::QtDialog;

// Runs the IO dialogs modally on an App wired to a simulated bus and inspects their widgets while
// they are open. Each test fills the module or unit state, calls operate, then calls the dialog's
// run function, which blocks until the dialog closes. The order matters: operate only queues a
// timer, which fires inside the modal loop, makes the checks and clicks the exit button. The seen
// flag then proves that the checks were reached.
struct IoGuiRig {
    IoGuiRig()
    {
        // The path must equal the one the lookup function below returns for COM1, or opening that
        // port would not reach the simulated line.
        ports.add("/fake/com1", line);
        app.modules.moduleCount = 1;
        app.modules.modulesReady = true;
    }

    // Members are built in declaration order and destroyed in reverse, so the order is binding:
    // argv before qt, sim and clock before the line that points to them, and the App after
    // everything it refers to.
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication qt{1, argv};
    std::unique_ptr<support::SimulatedBus> sim = support::simulatedBus("demo");
    // The line, both networks and the App share this clock, so they agree on the time.
    platform::VirtualClock clock;
    platform::FakeSerialLine line{clock, &sim->farEnd, false};
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet tcp{clock};
    platform::FakeUdpNet udp{clock};
    App app{qt.desktop(), AppPlatform{clock, ports, tcp, udp,
                                      [](std::string_view n) -> std::optional<std::string> {
                                          return n == "RXQ5300_COM1" ? std::optional<std::string>("/fake/com1")
                                                                     : std::nullopt;
                                      },
                                      "/tmp"}};
    IoContext io = ioContext(app);
};

// Every control of the template is there, inside the dialog, with its text; then `look`, then the
// button `leave` is pressed.
void operate(ui::DialogTemplate tpl, int leave, std::function<void(QtDialog&)> look, bool& seen)
{
    // The template, button and check are captured by value because operate returns before the
    // timer fires. The flag is captured by reference, so the caller's variable must live until the
    // dialog has closed.
    QTimer::singleShot(0, [tpl, leave, look, &seen] {
        auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle().toStdString(), tpl.caption);
        guitest::expectBuiltFromTemplate(*d, tpl);
        // A failed ASSERT inside look returns from look alone, so the click below still closes the
        // dialog and the test does not hang.
        look(*d);
        qobject_cast<QAbstractButton*>(d->widget(leave))->click();
    });
}

TEST(IoDialogsGui, DigitalIoShowsALampForEveryInputThatIsOn)
{
    IoGuiRig rig;
    ModuleRecord& m = rig.app.modules.slots[0];
    m.address = 0x56;
    m.modelCode = 6183;
    // A cleared bit means on: 0xFA is 1111 1010, with bits 0 and 2 clear. Likewise 0x7F has only
    // bit 7 clear, which is output 7.
    m.channelSensorCount[0] = 0xFA;  // inputs 0 and 2 on
    m.channelSensorCount[1] = 0x7F;  // output 7 on
    bool seen = false;
    operate(res::dioDialogTemplate(), res::kDioExit, [](QtDialog& d) {
        for (int i = 0; i < 8; ++i) {
            auto* lamp = qobject_cast<QLabel*>(d.widget(res::kDioFirstLamp + i));
            ASSERT_NE(lamp, nullptr);
            // isHidden reports the widget's own hidden state, independent of whether its parent is
            // on screen.
            EXPECT_EQ(!lamp->isHidden(), i == 0 || i == 2) << i;
            // Lamps that are off hold their picture too; only their visibility differs.
            EXPECT_FALSE(lamp->pixmap().isNull()) << i;
            EXPECT_EQ(qobject_cast<QAbstractButton*>(d.widget(res::kDioFirstOutputBox + i))->isChecked(), i == 7) << i;
        }
        EXPECT_EQ(d.text(res::kDioInputHex), "FA");
        EXPECT_EQ(d.text(res::kDioOutputHex), "7F");
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d.widget(res::kDioNormalMode))->isChecked());
    }, seen);
    EXPECT_EQ(runDioDialog(rig.io), 1091);
    EXPECT_TRUE(seen);
}

TEST(IoDialogsGui, IoTestListsTheUnitsOfTheChannel)
{
    IoGuiRig rig;
    // The unit list is read over the bus, so the link must be open before the dialog runs.
    ASSERT_EQ(openSerialLink(rig.app.link), 1);
    ModuleRecord& m = rig.app.modules.slots[0];
    m.address = 0x67;
    m.modelCode = 6184;
    // Two units give two rows, whose endings show the row index and the last index: --0/1 and
    // --1/1.
    m.channelItuCount[0] = 2;
    bool seen = false;
    operate(res::ioTestDialogTemplate(), res::kIoTestExit, [](QtDialog& d) {
        auto* list = qobject_cast<QListWidget*>(d.widget(res::kIoTestList));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text().toStdString(), "00(--)->3A 77 01 00 00 67 A5 EB --0/1");
        EXPECT_TRUE(list->item(1)->text().endsWith("--1/1"));
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d.widget(res::kIoTestFirstChannel))->isChecked());
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d.widget(res::kIoTestOff))->isChecked());
    }, seen);
    EXPECT_EQ(runIoTestDialog(rig.io), 145);
    EXPECT_TRUE(seen);
}

TEST(IoDialogsGui, ItuDialogsRenderFromTheirTemplates)
{
    IoGuiRig rig;
    rig.app.modules.slots[0].address = 0x89;
    // Channel and unit index are both 1, which matches the [1][1] entry of sensorKind set for the
    // second dialog.
    rig.app.units.selectedChannel = 1;
    rig.app.units.selectedItuIndex = 1;
    rig.app.units.selectedItuKind = 6;
    rig.app.units.ituOutputState[1] = 0x05;
    bool seen = false;
    operate(res::ituOutputDialogTemplate(), res::kItuOutputExit, [](QtDialog& d) {
        EXPECT_EQ(d.text(res::kItuOutputHex), "05");
        // A hidden box keeps its place in the layout, so box 7 can still be used for the position
        // check below.
        EXPECT_TRUE(d.widget(res::kItuOutputFirstBox + 7)->isHidden());
        // The highest bit on the left, bits 7..4 above 3..0.
        EXPECT_LT(d.widget(res::kItuOutputFirstBox + 3)->x(), d.widget(res::kItuOutputFirstBox + 0)->x());
        // Qt's y grows downwards, so the smaller value is the upper row.
        EXPECT_LT(d.widget(res::kItuOutputFirstBox + 7)->y(), d.widget(res::kItuOutputFirstBox + 3)->y());
    }, seen);
    EXPECT_EQ(runItuOutputDialog(rig.io), 1421);
    EXPECT_TRUE(seen);

    // Cleared so that the second dialog has to prove its own checks ran; otherwise the first run's
    // true would hide a miss.
    seen = false;
    rig.app.units.sensorKind[1][1] = 1;
    operate(res::ituSettingsDialogTemplate(), res::kItuExit, [](QtDialog& d) {
        EXPECT_EQ(d.text(res::kItuChannel), "1");
        EXPECT_EQ(d.text(res::kItuOffset), "+0");
        EXPECT_TRUE(d.widget(res::kItuOffsetBar)->isEnabled());
    }, seen);
    EXPECT_EQ(runItuSettingsDialog(rig.io), 601);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace rxq
