// Dialog 1011 on the Qt backend (offscreen), the program on the demo bus behind the fake line: it
// renders for a storage module and for a 6184, and an address change by "确认" leads to the search
// that finds the module at its new address.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "app/app.h"
#include "mainwin/main_window.h"
#include "platform/clock.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_tcp.h"
#include "platform/fake_udp.h"
#include "resources/comm_dialog_1008.h"
#include "resources/menu_ids.h"
#include "resources/module_params_1011.h"
#include "resources/search_dialog_1009.h"
#include "support/sim_far_end.h"
#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;
namespace res = resources;

// Drives the program through two visits to the module parameter dialog, with two parties taking
// turns. The window procedure chooses the next command: communication settings on Create,
// parameters for slot 3 after the first search, parameters for slot 6 after the first visit, and
// exit after the second search. A timer plays the operator and answers whichever modal window is
// on top, leaving the first visit unchanged and applying a new address in the second. The counters
// paramsShown and searches tell both parties how far the session has come. Text is read through a
// helper that returns a marker for a missing edit, so a comparison fails instead of following a
// null pointer.
std::string lineText(ui::qt::QtDialog& d, int id)
{
    auto* e = qobject_cast<QLineEdit*>(d.widget(id));
    return e ? e->text().toStdString() : std::string("<no edit>");
}

// A missing control counts as not shown. isHidden asks about the control itself, whereas isVisible
// would also depend on its parents being on screen.
bool shown(ui::qt::QtDialog& d, int id) { return d.widget(id) && !d.widget(id)->isHidden(); }

// Clicks after the operator's tick has returned: what the click opens runs a modal loop of its own,
// in which the operator's timer must fire again.
void press(QAbstractButton* button)
{
    // The QPointer turns null if the button is destroyed before the queued click runs, and the
    // click is then dropped.
    QTimer::singleShot(0, [b = QPointer<QAbstractButton>(button)] {
        if (b)
            b->click();
    });
}

void click(ui::qt::QtDialog& d, int id) { press(qobject_cast<QAbstractButton*>(d.widget(id))); }

TEST(ModuleParamsQt, RendersForAStorageModuleAndA6184AndApplyLeadsToTheSearch)
{
    const fs::path dir = fs::temp_directory_path() / ("rxq-gui-params-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const unsigned char settings[12] = {1, 2, 0, 0, 192, 168, 0, 7, 0x11, 0x27, 2, 0};
    std::ofstream(dir / "rxqcfg.cfg", std::ios::binary).write(reinterpret_cast<const char*>(settings), 12);

    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    ui::qt::QtApplication qt(1, argv);
    // Declared before the line that points at its far end, so it is destroyed after that line.
    auto bus = support::simulatedBus("demo");
    platform::VirtualClock clock;
    platform::FakeSerialLine line(clock, &bus->farEnd, false);
    platform::FakeSerialPorts ports;
    // The name must match what the RXQ5300_COM1 lookup below returns, or the program would not
    // reach this line.
    ports.add("/fake/com1", line);
    platform::FakeTcpNet tcp(clock);
    platform::FakeUdpNet udp(clock);
    App app(qt.desktop(), AppPlatform{clock, ports, tcp, udp,
                                      [](std::string_view v) -> std::optional<std::string> {
                                          if (v == "RXQ5300_COM1")
                                              return std::string("/fake/com1");
                                          return std::nullopt;
                                      },
                                      dir.string()});

    // The operator, acting on whatever modal window is on top.
    int paramsShown = 0;
    std::vector<std::string> messages;
    QPointer<QWidget> lastHandled;  // null again once that window is gone
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        // The timer fires every 20 ms while a window stays open. Remembering the last window means
        // it is handled once and not pressed again on later ticks.
        if (!top || top == lastHandled.data())
            return;
        if (auto* mb = qobject_cast<QMessageBox*>(top)) {
            lastHandled = top;
            messages.push_back(mb->text().toStdString());
            // A question is answered with Yes; a notice that has no Yes button is closed with Ok.
            press(mb->button(QMessageBox::Yes) ? mb->button(QMessageBox::Yes) : mb->button(QMessageBox::Ok));
            return;
        }
        auto* d = dynamic_cast<ui::qt::QtDialog*>(top);
        if (!d)
            return;
        lastHandled = top;
        switch (d->templateId()) {
        case res::kCommDialog: click(*d, res::kCommOpen); break;
        case res::kSearchDialog: click(*d, res::kSearchStart); break;
        case res::kModuleParamsDialog:
            // The count tells the visits apart: the first is for the 5784, the second for the
            // 6184.
            if (++paramsShown == 1) {
                EXPECT_EQ(d->windowTitle().toStdString(), "模块参数");
                EXPECT_EQ(lineText(*d, res::kParamsName), "RXQ5784");
                EXPECT_EQ(lineText(*d, res::kParamsWorkMode), "存储模式");
                EXPECT_TRUE(shown(*d, res::kParamsStorage));
                EXPECT_TRUE(shown(*d, res::kParamsMore));
                EXPECT_FALSE(shown(*d, res::kParamsSecondLabel));
                EXPECT_FALSE(qobject_cast<QLabel*>(d->widget(res::kParamsFirstChannel))->pixmap().isNull());
                // Grabbing renders the whole dialog, so the drawing code runs even on the
                // offscreen platform.
                EXPECT_FALSE(d->grab().isNull());
                click(*d, res::kParamsLeave);
            } else {
                EXPECT_EQ(lineText(*d, res::kParamsName), "RXQ6184");
                EXPECT_FALSE(shown(*d, res::kParamsStorage));
                EXPECT_TRUE(shown(*d, res::kParamsSecondLabel));
                EXPECT_EQ(qobject_cast<QLabel*>(d->widget(res::kParamsSecondLabel))->text().toStdString(), "  DIO数量:");
                // The count is padded to two characters, hence the leading space.
                EXPECT_EQ(lineText(*d, res::kParamsFirstSecondCount), " 2");
                // Moves the 6184 from 67H to 07H; pressing apply then brings up the two message
                // boxes compared at the end.
                qobject_cast<QLineEdit*>(d->widget(res::kParamsAddress))->setText("07");
                click(*d, res::kParamsApply);
            }
            break;
        default: break;
        }
    });
    operatorTimer.start(20);
    QTimer::singleShot(std::chrono::minutes(1), [&] {
        std::fprintf(stderr, "the program did not finish in a minute\n");
        std::_Exit(1);
    });

    int searches = 0;
    auto proc = [&](ui::MainWindow& w, const ui::WindowEvent& e) {
        // Modal dialogs run inside this call, so the code below acts after the dialog of the
        // current command has closed.
        mainWindowProc(app, w, e);
        if (e.kind == ui::WindowEventKind::Create)
            w.postCommand(res::kCmdCommSettings);
        if (e.kind != ui::WindowEventKind::Command)
            return;
        // The counter moves for search commands alone, because && stops at a different id. On the
        // second search it becomes 2, this branch fails and the next one exits.
        if (e.id == res::kCmdSearch && ++searches == 1) {
            app.modules.currentModule = 3;  // 34H, the 5784
            w.postCommand(res::kCmdParams);
        } else if (e.id == res::kCmdSearch) {
            w.postCommand(res::kCmdExit);
        } else if (e.id == res::kCmdParams && paramsShown == 1) {
            app.modules.currentModule = 6;  // 67H, the 6184
            w.postCommand(res::kCmdParams);
        }
    };
    EXPECT_EQ(qt.run(mainWindowSetup(), proc), 0);
    operatorTimer.stop();

    EXPECT_EQ(paramsShown, 2);
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(messages, (std::vector<std::string>{"是否修改模块配置?", "设定成功,须重新查找模块地址!"}));
    ASSERT_GE(app.modules.moduleCount, 2);
    // The module that was in slot 6 at 67H is now found in slot 1 at 07H. The size is asserted
    // first so that slot 1 is known to be filled.
    EXPECT_EQ(app.modules.slots[1].address, 0x07);
    EXPECT_EQ(app.modules.slots[1].modelCode, 6184);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
