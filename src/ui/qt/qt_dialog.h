#pragma once
// A modal dialog built from a DialogTemplate with Qt widgets. Each control's widget carries the
// object name "ctl<id>", so tests can find it.
#include <map>
#include <vector>

#include <QDialog>

#include "ui/desktop.h"
#include "ui/dialog.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_timers.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace ui::qt {

class QtDialog final : public QDialog, public ui::Dialog {
public:
    // The template is copied, but the desktop is kept by reference and must outlive the dialog.
    QtDialog(ui::Desktop& desktop, const DialogTemplate& tpl, DialogProc proc, QWidget* parent);
    ~QtDialog() override;

    // Sends Init and, unless the procedure ended the dialog already, runs the modal loop.
    int runModal();

    // ui::Dialog
    ui::Desktop& desktop() override { return desktop_; }
    int templateId() const override { return tpl_.id; }
    void end(int result) override;
    void show(int id, bool visible) override;
    void enable(int id, bool enabled) override;
    bool isEnabled(int id) const override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void setText(int id, std::string_view utf8) override;
    std::string text(int id) const override;
    void setFocus(int id) override;
    void setImage(int id, const Image& image) override;
    void setCaption(std::string_view utf8) override;
    void setToolTip(int id, std::string_view utf8) override;
    void listClear(int id) override;
    int listAdd(int id, std::string_view line) override;
    void listInsert(int id, int index, std::string_view line) override;
    void listDelete(int id, int index) override;
    int listCount(int id) const override;
    std::string listLine(int id, int index) const override;
    int listSelection(int id) const override;
    int listCurrent(int id) const override;
    void listSelect(int id, int index) override;
    std::vector<int> listSelections(int id) const override;
    void listSetSelected(int id, int index, bool selected) override;
    int listTopIndex(int id) const override;
    void listSetTopIndex(int id, int index) override;
    void comboClear(int id) override;
    int comboAdd(int id, std::string_view item) override;
    int comboCount(int id) const override;
    int comboSelection(int id) const override;
    void comboSelect(int id, int index) override;
    void setScrollRange(int id, int min, int max) override;
    void setScrollPos(int id, int pos) override;
    int scrollPos(int id) const override;
    void setTimer(int timerId, int periodMs) override { timers_.set(timerId, periodMs); }
    void killTimer(int timerId) override { timers_.kill(timerId); }
    void setProgress(int id, int value, int maximum) override;
    // QWidget::repaint is not virtual: this overrides the one in ui::Dialog and hides Qt's, which
    // the implementation calls by its qualified name.
    void repaint() override;

    // The widget of a control, or null.
    QWidget* widget(int id) const;
    DialogBaseUnits baseUnits() const { return units_; }

protected:
    void reject() override;  // Esc and the close box: a Close event, the procedure decides

private:
    // Counts the procedure's own changes to controls, so that Qt's signals for them are not reported
    // as the operator's.
    struct Quiet {
        int& n;
        explicit Quiet(int& counter) : n(counter) { ++n; }
        ~Quiet() { --n; }
    };
    struct Control {
        // Kept after building because find compares its id and the list functions consult its
        // flags.
        ControlTemplate tpl;
        QWidget* widget = nullptr;
        QAbstractButton* button = nullptr;
        QLineEdit* edit = nullptr;
        QPlainTextEdit* multiEdit = nullptr;
        QListWidget* list = nullptr;
        QComboBox* combo = nullptr;
        QScrollBar* bar = nullptr;
        QGroupBox* group = nullptr;
        QLabel* label = nullptr;
        QProgressBar* progress = nullptr;
        // Set for radio buttons only, push-like ones included.
        QButtonGroup* radioGroup = nullptr;
        // Where the procedure last put a scroll bar, kept within the bar's range; scrolled moves
        // the bar back here after an event.
        int scrollPos = 0;
    };
    void build();
    // Builds the control `index` of the template: its kind's maker, then what every control shares.
    void makeControl(size_t index, std::map<size_t, QButtonGroup*>& groups);
    // One maker per control kind (qt_dialog_controls.cpp): the widget, wired to report the
    // operator's actions, kept in its typed field of `c` and returned.
    QWidget* makeButton(Control& c);
    QWidget* makeCheckable(Control& c, size_t index, std::map<size_t, QButtonGroup*>& groups);
    QWidget* makeEdit(Control& c);
    QWidget* makeListBox(Control& c);
    QWidget* makeComboBox(Control& c);
    QWidget* makeScrollBar(Control& c, size_t index);
    QWidget* makeGroupBox(Control& c);
    QWidget* makeLabel(Control& c);
    QWidget* makeBitmap(Control& c);
    QWidget* makeProgressBar(Control& c);
    void dispatch(const Event& e);
    void command(int id, int code) { dispatch(Event{EventKind::Command, id, code, ScrollCode::EndScroll}); }
    // A slot reporting the operator's action on control `id` as `code`; silent while the procedure
    // itself changes the control.
    auto reporter(int id, int code)
    {
        return [this, id, code] {
            if (!quiet_)
                command(id, code);
        };
    }
    void scrolled(Control& c, ScrollCode code, int pos);
    Control* find(int id);
    const Control* find(int id) const;

    ui::Desktop& desktop_;
    DialogTemplate tpl_;
    DialogProc proc_;
    DialogBaseUnits units_;
    // Filled by build and not resized afterwards: slots hold indexes into it, and references to
    // its elements are kept across calls of the procedure.
    std::vector<Control> controls_;
    // Declared after the procedure and the controls its callback reaches, so it is destroyed
    // before them.
    QtTimers timers_;
    int depth_ = 0;          // handlers running
    int quiet_ = 0;          // > 0 while the procedure itself changes controls: no notifications
    // Set by the first call of end and not cleared again, so a dialog object serves for one run.
    bool ended_ = false;
    bool running_ = false;   // inside exec()
    int result_ = 0;
};

}  // namespace ui::qt
