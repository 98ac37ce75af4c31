// The real-time view on the Qt backend (offscreen): the view with its buttons, and the curve
// picture read back by Qt's own image loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app/app.h"
#include "mainwin/main_window.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "realtime/bmp_encoder.h"
#include "realtime/curve_dialog.h"
#include "resources/curve_dialogs.h"
#include "ui/qt/qt_dialog.h"
#include "resources/menu_ids.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_main_window.h"

namespace rxq {
namespace {

namespace res = resources;

// The program on Qt with fakes below it, in a start directory of its own with readable settings,
// so start-up shows no message box.
struct QtRig {
    // Clears what an aborted run may have left, since an old 5300wave.bmp could otherwise pass for
    // a freshly saved one. The body runs after app is built; the settings are in place before
    // run() starts the window.
    QtRig()
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const unsigned char settings[12] = {1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
        std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(settings), 12);
    }
    ~QtRig() { std::filesystem::remove_all(dir); }

    // Named after the running test so that the tests do not share a directory. It stands before
    // app, whose constructor takes this path.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                (std::string("rxq_gui_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    // The argument array above and the fakes below must outlive what uses them, so app comes last
    // and is destroyed first.
    ui::qt::QtApplication qt{1, argv};
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeTcpNet tcp{clock};
    platform::FakeUdpNet udp{clock};
    App app{qt.desktop(), AppPlatform{clock, ports, tcp, udp, {}, dir.string()}};
};

// Create posts the real-time command and then the check, and the check relies on posted commands
// arriving in that order. By then the view and its buttons exist.
TEST(RealTimeGui, ViewWithItsButtonsSavesAPictureQtCanRead)
{
    QtRig rig;
    App& app = rig.app;
    auto& qt = rig.qt;
    const std::filesystem::path& dir = rig.dir;
    // One sensor module in the table, as a search would leave it (start-up empties the table).
    auto searched = [&app] {
        ModuleRecord& m = app.modules.slots[0];
        m.address = 0x01;
        m.typeCode = 0x80;
        m.modelCode = 5586;
        app.modules.moduleCount = 1;
        app.modules.modulesReady = true;
    };

    constexpr int kCheck = 9001;
    bool checked = false;
    auto proc = [&](ui::MainWindow& w, const ui::WindowEvent& e) {
        if (e.kind == ui::WindowEventKind::Command && e.id == kCheck) {
            auto& q = dynamic_cast<ui::qt::QtMainWindow&>(w);
            const char* captions[] = {"启 动", "参 数", "退 出", "曲线存盘"};
            for (int i = 0; i < 4; ++i) {
                // The backend names each button widget after its control id, so i = 3 looks for
                // "button1203", the one that saves the picture.
                auto* b = q.findChild<QPushButton*>(QStringLiteral("button%1").arg(1200 + i));
                ASSERT_NE(b, nullptr) << i;
                EXPECT_EQ(b->text().toStdString(), captions[i]);
                EXPECT_TRUE(b->isVisible());
                EXPECT_EQ(b->size(), QSize(100, 30));
            }
            EXPECT_EQ(q.findChild<QPushButton*>(QStringLiteral("button1200"))->geometry().topLeft(), QPoint(100, 490));
            // A green point of the drawn view; the same point is looked up again in the saved
            // file.
            EXPECT_EQ(w.canvas().pixel(395, 270), (ui::Color{0, 128, 0}));
            std::string told;
            // Queued before the click, because saving opens a message box that blocks inside
            // click(). The timer fires in the box's own loop, keeps its text and closes it.
            QTimer::singleShot(0, [&told] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    told = box->text().toStdString();
                    box->accept();
                }
            });
            q.findChild<QPushButton*>(QStringLiteral("button1203"))->click();
            EXPECT_EQ(told, "曲线已存盘: " + (dir / "5300wave.bmp").string());

            QImage saved;
            // Loading with Qt checks the file's headers and row layout by a reader that is
            // independent of the program's encoder.
            ASSERT_TRUE(saved.load(QString::fromStdString((dir / "5300wave.bmp").string())));
            // Computed from the same client area and screen size, so the expected picture follows
            // the window instead of a fixed size.
            const ui::Rect area = pictureArea(w.clientRect(), qt.desktop().screenWidth(), qt.desktop().screenHeight());
            EXPECT_EQ(saved.size(), QSize(area.width(), area.height()));
            // The picture starts at the area's corner, so canvas coordinates are shifted by its
            // left and top before they are compared.
            EXPECT_EQ(saved.pixel(395 - area.left, 270 - area.top), qRgb(0, 128, 0));
            EXPECT_EQ(saved.pixel(5, 5), qRgb(192, 192, 192));
            checked = true;
            w.postCommand(res::kCmdExit);
            return;
        }
        mainWindowProc(app, w, e);
        if (e.kind == ui::WindowEventKind::Create) {
            // Must follow mainWindowProc, whose Create handling empties the table; filled earlier,
            // the module would be lost before the view opens.
            searched();
            w.postCommand(res::kCmdRealTime);
            w.postCommand(kCheck);
        }
    };
    EXPECT_EQ(qt.run(mainWindowSetup(), proc), 0);
    EXPECT_TRUE(checked);
}

// Dialog 110 from its template: the range bar's arrows keep acting however often they are pressed.
TEST(RealTimeGui, CurveDialogArrowsStepTheRangeUpToItsLimit)
{
    QtRig rig;
    App& app = rig.app;
    // No main window runs here, so nothing clears the table and the module can be entered
    // directly.
    app.modules.slots[0].typeCode = 0x80;
    app.modules.slots[0].modelCode = 5586;
    app.modules.slots[0].channelSensorCount[0] = 3;
    // Passes the parts of app one by one. The dialog's results are read back from app.curves
    // below.
    RealTimeContext rt{app.desktop, app.link, app.modules, app.units, app.curves, app.realtime, app.realTimeMode};
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<ui::qt::QtDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->windowTitle().toStdString(), "曲线参数设定");
        auto* bar = qobject_cast<QScrollBar*>(d->widget(res::kCurveTempStartBar));
        ASSERT_NE(bar, nullptr);
        // 200 presses are more than the range needs, so the surplus ones show that the value stops
        // at its limit.
        for (int i = 0; i < 200; ++i)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the upper arrow: raise
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->widget(res::kCurveTempStartEdit))->text().toStdString(), "+34.5");
        // The lower arrow goes the other way, down to the bottom limit. It starts from the top
        // limit, so surplus presses there must not have been stored up.
        for (int i = 0; i < 200; ++i)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(qobject_cast<QLineEdit*>(d->widget(res::kCurveTempStartEdit))->text().toStdString(), "-55.0");
        qobject_cast<QAbstractButton*>(d->widget(res::kCurveConfirm))->click();
    });
    // Blocks until the queued operator above presses the confirm button, and returns that button's
    // id.
    EXPECT_EQ(runCurveDialog(rt), res::kCurveConfirm);
    EXPECT_TRUE(seen);
    EXPECT_EQ(app.curves.tempStart, -55.0f);
    // Channel 0 has three sensors, so the first three curves take sensors 0, 1 and 2 and the
    // fourth is left at -1, without a sensor.
    EXPECT_EQ(app.curves.curveSensor, (std::array<int, 4>{0, 1, 2, -1}));
}

}  // namespace
}  // namespace rxq
