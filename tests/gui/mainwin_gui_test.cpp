// The program's own main window and communication dialog on the Qt backend (offscreen).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "app/app.h"
#include "connection/comm_dialog.h"
#include "mainwin/main_window.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"
#include "template_checks.h"
#include "ui/qt/qt_main_window.h"

namespace rxq {
namespace {

namespace res = resources;
using ui::qt::QtApplication;
using ui::qt::QtDialog;
using ui::qt::QtMainWindow;

// Runs the program's window procedure and its communication dialog with fake serial, TCP and UDP
// layers underneath. GuiRig holds that program: a start directory named after the running test,
// the Qt application, the fakes, and App on top of them. Members are built in declaration order
// and destroyed in reverse, so the argument array outlives the Qt application and the fakes
// outlive App. One test wraps mainWindowProc and inspects the window from a posted command. The
// other queues a zero timer before the dialog's blocking call, so the timer acts inside the modal
// loop.
struct GuiRig {
    static std::filesystem::path testDirectory()
    {
        return std::filesystem::temp_directory_path() /
               (std::string("rxq_gui_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The body runs after app has been constructed, so the file is there for the start-up inside
    // run(), not for App's constructor.
    GuiRig()
    {
        std::filesystem::create_directories(dir);
        // A readable settings file, so start-up shows no message box.
        const unsigned char bytes[12] = {2, 3, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
        std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(bytes), 12);
    }
    ~GuiRig() { std::filesystem::remove_all(dir); }

    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication qt{1, argv};
    std::filesystem::path dir = testDirectory();
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet tcp{clock};
    platform::FakeUdpNet udp{clock};
    App app{qt.desktop(), AppPlatform{clock, ports, tcp, udp, {}, dir.string()}};
};

TEST(MainWindowGui, OpensWithItsTitleMenuAndAnEmptyMap)
{
    GuiRig rig;
    // A command id of the test's own. It is caught before mainWindowProc, so the program does not
    // see it.
    constexpr int kCheck = 9001;
    bool checked = false;
    auto proc = [&](ui::MainWindow& w, const ui::WindowEvent& e) {
        if (e.kind == ui::WindowEventKind::Command && e.id == kCheck) {
            auto& q = dynamic_cast<QtMainWindow&>(w);
            EXPECT_EQ(q.windowTitle().toStdString(), "RXQ5300 WIN9x/XP  V2.89  2010.09.03");
            EXPECT_EQ(q.frameGeometry().size(), QSize(800, 600));  // the outer size, frame included
            EXPECT_EQ(w.clientRect().width(), q.width());  // the canvas is what is inside the frame
            ASSERT_NE(q.menuAction(res::kCmdCommSettings), nullptr);
            EXPECT_EQ(q.menuAction(res::kCmdCommSettings)->text().toStdString(), "通讯(&com)");
            EXPECT_TRUE(q.menuAction(res::kCmdCommSettings)->isEnabled());
            EXPECT_TRUE(q.menuAction(res::kCmdExit)->isEnabled());
            for (int c : {101, 102, 103, 105, 106, 107, 109})
                EXPECT_FALSE(q.menuAction(c)->isEnabled()) << c;
            EXPECT_EQ(w.canvas().pixel(36, 36), ui::kWhite);
            checked = true;
            w.postCommand(res::kCmdExit);
            return;
        }
        // The program handles Create first and the check is posted afterwards, so the check finds
        // a window whose start-up is complete.
        mainWindowProc(rig.app, w, e);
        if (e.kind == ui::WindowEventKind::Create)
            w.postCommand(kCheck);
    };
    EXPECT_EQ(rig.qt.run(mainWindowSetup(), proc), 0);
    EXPECT_TRUE(checked);
    // The first two bytes of the settings file come back here: 2 as the port and 3 as the baud
    // index.
    EXPECT_EQ(rig.app.settings.comPort, 2);
    EXPECT_EQ(rig.app.settings.baudIndex, 3);
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "rxqcfg.cfg"));
}

TEST(MainWindowGui, CommunicationDialogRendersFromItsTemplate)
{
    GuiRig rig;
    // No main window runs in this test, so the settings file is not relied on and the port is set
    // by hand.
    rig.app.settings.comPort = 2;
    const ui::DialogTemplate tpl = res::commDialogTemplate();
    bool seen = false;
    // The operator: looks at the dialog once it is up, then presses "退     出".
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle().toStdString(), "通讯设置");
        guitest::expectBuiltFromTemplate(*d, tpl);
        // Port 2 selects button 1256, whose tip counts devices from zero: port 2 is /dev/ttyS1.
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(d->widget(1256))->isChecked());
        EXPECT_EQ(d->widget(1256)->toolTip().toStdString(), "/dev/ttyS1");
        EXPECT_EQ(qobject_cast<QComboBox*>(d->widget(800))->count(), 5);
        EXPECT_FALSE(d->widget(900)->isEnabled());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(d->widget(908))->isReadOnly());
        // Ends the modal loop; without this click runCommDialog would not return to the test.
        qobject_cast<QAbstractButton*>(d->widget(res::kCommExit))->click();
    });
    EXPECT_EQ(runCommDialog(rig.app.gatewayDialogs, rig.app.link), kCommEndedByExit);
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace rxq
