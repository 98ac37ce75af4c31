// Enter in a template dialog: the focused push button when one has the focus, else the default
// button; a multi-line edit keeps its Enter as a line break.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "ui/qt/qt_application.h"
#include "ui/qt/qt_dialog.h"

namespace {

using namespace ui;

DialogTemplate enterDialog()
{
    DialogTemplate t{.id = 170, .caption = "存储模式", .width = 200, .height = 120, .controls = {}};
    t.add(1, ControlKind::DefaultButton, "确定", {10, 90, 60, 104});
    t.add(2, ControlKind::Button, "取消", {70, 90, 120, 104});
    t.add(1263, ControlKind::RadioButton, "2400", {10, 15, 45, 27}, kGroupStart | kPushLike);
    t.add(900, ControlKind::Edit, "", {110, 10, 190, 22});
    t.add(30, ControlKind::Edit, "", {10, 40, 190, 80}, kMultiLine);
    return t;
}

struct Case {
    int focus;
    std::vector<int> clicked;  // the buttons Enter pressed
    std::string multiLineText;
};

class DialogEnter : public ::testing::TestWithParam<Case> {};

TEST_P(DialogEnter, PressesWhatTheFocusSays)
{
    char name[9] = "test_gui";
    char* argv[2] = {name, nullptr};
    qt::QtApplication app{1, argv};
    const Case c = GetParam();
    std::vector<int> clicked;
    std::string multi;
    auto proc = [&](Dialog& d, const Event& e) {
        auto& q = dynamic_cast<qt::QtDialog&>(d);
        if (e.kind == EventKind::Init) {
            d.setTimer(1, 10);
        } else if (e.kind == EventKind::Timer) {
            d.killTimer(1);
            QWidget* target = q.widget(c.focus);
            target->setFocus();
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(target, &key);
            }
            multi = d.text(30);
            d.end(0);
        } else if (e.kind == EventKind::Command && e.code == notify::kClicked) {
            clicked.push_back(e.id);
        }
    };
    app.runModal(enterDialog(), proc);
    EXPECT_EQ(clicked, c.clicked);
    EXPECT_EQ(multi, c.multiLineText);
}

INSTANTIATE_TEST_SUITE_P(Focus, DialogEnter,
                         ::testing::Values(Case{2, {2}, ""},          // focused push button
                                           Case{1, {1}, ""},          // the default button itself
                                           Case{900, {1}, ""},        // an edit: the default button
                                           Case{1263, {1}, ""},       // a push-like radio: the default
                                           Case{30, {}, "\r\n"}));    // a multi-line edit keeps it

}  // namespace
