// Dialogs of the Qt backend built from templates, run modally under the offscreen platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace {

using namespace ui;
using ui::qt::QtApplication;
using ui::qt::QtDialog;

// Builds dialogs and message boxes with the Qt backend and lets a timer act as the operator while
// they run modally. The fixture gives each test its own QtApplication, declared after the argument
// array it uses. In the main test a dialog procedure fills the controls on Init, operates them
// from a timer and records the events that come back. A second procedure wraps it and inspects the
// widgets during the final command, before the modal call returns. The recorded list then shows
// which changes are reported and which stay silent.
struct QtFixture : ::testing::Test {
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    QtApplication app{1, argv};
};

// One control for each kind under test. Rectangles are left, top, right, bottom in dialog units
// and are converted to pixels when the dialog is built.
DialogTemplate sampleDialog()
{
    DialogTemplate t{.id = 1008, .caption = "通讯设置", .width = 200, .height = 120, .controls = {}};
    t.add(214, ControlKind::DefaultButton, " 打    开", {10, 90, 60, 104});
    t.add(907, ControlKind::GroupBox, "波特率", {5, 5, 100, 40});
    // The group starts here and 1264 joins it, so checking one of the two clears the other.
    t.add(1263, ControlKind::RadioButton, "2400", {10, 15, 45, 27}, kGroupStart | kPushLike);
    t.add(1264, ControlKind::RadioButton, "4800", {50, 15, 85, 27}, kPushLike);
    t.add(900, ControlKind::Edit, "", {110, 10, 190, 22}, kUpperCase);
    t.add(908, ControlKind::Edit, "", {110, 26, 190, 38}, kReadOnly);
    t.add(800, ControlKind::DropDownList, "", {110, 42, 190, 100});
    t.add(30, ControlKind::ListBox, "", {10, 45, 100, 85}, kNotify);
    t.add(31, ControlKind::ScrollBar, "", {100, 45, 108, 85});
    return t;
}

// Qt's own Chinese translation is loaded: the standard buttons read as the platform's Chinese ones.
TEST_F(QtFixture, MessageBoxButtonsAreChinese)
{
    // The box is never shown; setting the standard buttons is enough to give them their translated
    // captions.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().toStdString(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "取消");
}

TEST_F(QtFixture, DialogIsBuiltFromItsTemplateAndRunsModally)
{
    std::vector<std::pair<int, int>> commands;
    std::vector<ScrollCode> scrolls;
    auto proc = [&](Dialog& d, const Event& e) {
        auto& q = dynamic_cast<QtDialog&>(d);
        switch (e.kind) {
        case EventKind::Init:
            d.comboAdd(800, "RXQ7310(232<->485)");
            d.comboAdd(800, "RXQ7340(NET<->485)");
            d.comboSelect(800, 1);
            d.listAdd(30, "line 0");
            d.listAdd(30, "line 1");
            d.setChecked(1263, true);  // the procedure's own changes report nothing
            d.setScrollRange(31, 0, 10);
            // Starts the operator's part after Init, once the dialog's event loop is running.
            d.setTimer(1, 10);
            break;
        case EventKind::Timer: {
            // Stopped first so that the operator's actions run once.
            d.killTimer(1);
            // The operator: a click on the second radio, a keystroke, a line, a scroll.
            qobject_cast<QAbstractButton*>(q.widget(1264))->click();
            auto* edit = qobject_cast<QLineEdit*>(q.widget(900));
            edit->setFocus();
            edit->insert(QStringLiteral("ab"));  // as typed: textEdited
            qobject_cast<QListWidget*>(q.widget(30))->setCurrentRow(1);
            qobject_cast<QScrollBar*>(q.widget(31))->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            // Must come last, because its command ends the dialog.
            qobject_cast<QAbstractButton*>(q.widget(214))->click();
            break;
        }
        case EventKind::Command:
            commands.emplace_back(e.id, e.code);
            if (e.id == 214)
                d.end(214);
            break;
        case EventKind::Scroll:
            scrolls.push_back(e.scroll);
            // The bar reports the step and the procedure moves the position, from 0 to 1. Were the
            // bar to move by itself as well, the check for 1 below would fail.
            d.setScrollPos(31, d.scrollPos(31) + 1);
            break;
        case EventKind::Close: break;
        }
    };

    QtDialog* seen = nullptr;
    DialogProc spy = [&](Dialog& d, const Event& e) {
        seen = &dynamic_cast<QtDialog&>(d);
        // The inner procedure has already called end(214) when the checks run. The widgets can
        // still be read because the dialog is not torn down while its procedure is active.
        proc(d, e);
        if (e.kind != EventKind::Command || e.id != 214)
            return;
        // Read back while the dialog is still there.
        auto& q = *seen;
        EXPECT_EQ(q.windowTitle().toStdString(), "通讯设置");
        auto* open = qobject_cast<QPushButton*>(q.widget(214));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text().toStdString(), " 打    开");
        EXPECT_TRUE(open->isDefault());
        const auto u = q.baseUnits();
        // Width and height are differences of converted edges. Converting the width of 50 units
        // directly could round to another pixel count.
        EXPECT_EQ(open->geometry(), QRect(ui::qt::unitsToPixelsX(10, u), ui::qt::unitsToPixelsY(90, u),
                                          ui::qt::unitsToPixelsX(60, u) - ui::qt::unitsToPixelsX(10, u),
                                          ui::qt::unitsToPixelsY(104, u) - ui::qt::unitsToPixelsY(90, u)));
        EXPECT_EQ(qobject_cast<QGroupBox*>(q.widget(907))->title().toStdString(), "波特率");
        auto* radio = qobject_cast<QPushButton*>(q.widget(1263));
        ASSERT_NE(radio, nullptr) << "push-like radio buttons are checkable push buttons";
        EXPECT_TRUE(radio->isCheckable());
        // Init had checked 1263; the operator's click on 1264 cleared it through the shared group.
        EXPECT_FALSE(d.isChecked(1263));
        EXPECT_TRUE(d.isChecked(1264));
        // The typed "ab" reads back in capitals because of the edit's kUpperCase flag.
        EXPECT_EQ(d.text(900), "AB");
        EXPECT_TRUE(qobject_cast<QLineEdit*>(q.widget(908))->isReadOnly());
        EXPECT_EQ(d.text(800), "RXQ7340(NET<->485)");
        EXPECT_EQ(d.listSelection(30), 1);
        EXPECT_EQ(d.listLine(30, 0), "line 0");
        EXPECT_EQ(qobject_cast<QScrollBar*>(q.widget(31))->value(), 1);
    };
    EXPECT_EQ(app.runModal(sampleDialog(), spy), 214);
    // Four commands, in the order of the operator's actions. The combo, list and radio changes
    // made in Init are absent, and so is the clearing of 1263.
    const std::vector<std::pair<int, int>> expected{
        {1264, notify::kClicked}, {900, notify::kEditChange}, {30, notify::kSelChange}, {214, notify::kClicked}};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(scrolls, std::vector<ScrollCode>{ScrollCode::LineDown});
}

TEST_F(QtFixture, MessageBoxShowsLineBreaksAndReturnsTheButton)
{
    std::string shown;
    // Queued first because app.message blocks until a button is pressed.
    QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text().toStdString();
        EXPECT_EQ(box->windowTitle().toStdString(), "系统提示");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->button(QMessageBox::Yes)->click();
    });
    const Answer a = app.message({"是否再试一次?\r\n第二行", "系统提示", Icon::Warning, Buttons::YesNo});
    EXPECT_EQ(a, Answer::Yes);
    // The pair "\r\n" reaches the box as a single "\n".
    EXPECT_EQ(shown, "是否再试一次?\n第二行");
}

}  // namespace
