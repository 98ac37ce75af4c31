/*
 * Builds a modal dialog from a template of controls and lets a procedure drive it through events.
 * The constructor copies the template, sizes the window from the font and builds the controls;
 * runModal then sends Init, runs Qt's loop and returns the result. Events reach the procedure
 * through dispatch, and the procedure answers by calling the setters and getters here, which look
 * a control up by number and do nothing, or return an empty answer, when it is missing or of
 * another kind. Two counters tie this together: depth_ delays closing until the outermost handler
 * has returned, and quiet_ silences Qt's signals while the procedure itself changes a control.
 */
#include "ui/qt/qt_dialog.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>

#include "ui/qt/qt_application.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {

namespace {

// Averages the 52 letters, rounded to the nearest pixel: width52 / 26 is twice the average, so
// adding 1 before halving rounds a half up. A width of 338 gives 13, then 14 / 2 = 7 for an
// average of 6.5. The lower bound of 1 keeps both units from being zero, which would collapse
// every control.
DialogBaseUnits unitsOf(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {std::max((width52 / 26 + 1) / 2, 1), std::max(fm.height(), 1)};
}

}  // namespace

QtDialog::QtDialog(ui::Desktop& desktop, const DialogTemplate& tpl, DialogProc proc, QWidget* parent)
    : QDialog(parent), desktop_(desktop), tpl_(tpl), proc_(std::move(proc)), units_(unitsOf(font())),
      timers_([this](int id) {
          // A tick that falls due while a wait notice keeps the windows painted comes again a
          // period later: no procedure runs in the middle of another's wait.
          if (auto* app = dynamic_cast<QtApplication*>(&desktop_); app && app->waiting())
              return;
          dispatch(Event{EventKind::Timer, id, 0, ScrollCode::EndScroll});
      })
{
    setWindowTitle(toQt(tpl_.caption));
    setModal(true);
    build();
}

QtDialog::~QtDialog() { timers_.killAll(); }

void QtDialog::build()
{
    setFixedSize(unitsToPixelsX(tpl_.width, units_), unitsToPixelsY(tpl_.height, units_));
    // With room for one Control per template entry, adding them up to that number never
    // reallocates the vector, so references to earlier controls stay valid during the build.
    controls_.reserve(tpl_.controls.size());
    std::map<size_t, QButtonGroup*> groups;
    for (size_t i = 0; i < tpl_.controls.size(); ++i)
        makeControl(i, groups);
    // Frames sit behind the controls they frame.
    for (auto& c : controls_)
        if (c.group)
            c.group->lower();
}

// Reports the move first, then puts the slider back to scrollPos, which only setScrollPos and
// setScrollRange change. If the bar stands at 10 and the operator drags to 40, it returns to 10
// unless the procedure called setScrollPos with 40 while handling the event.
void QtDialog::scrolled(Control& c, ScrollCode code, int pos)
{
    if (quiet_)
        return;
    dispatch(Event{EventKind::Scroll, c.tpl.id, pos, code});
    // The bar shows only where the procedure puts it, as in the window system.
    Quiet q(quiet_);
    c.bar->setSliderPosition(c.scrollPos);
}

// Init runs before exec(), while running_ is still false, so a procedure that calls end() there
// only records its result and the loop is never entered.
int QtDialog::runModal()
{
    dispatch(Event{EventKind::Init, 0, 0, ScrollCode::EndScroll});
    if (ended_)
        return result_;
    running_ = true;
    exec();
    running_ = false;
    timers_.killAll();
    return result_;
}

// Handlers can nest, for instance when one opens a message box and a timer ticks meanwhile. If an
// inner handler calls end(1) at depth 2, the dialog closes with 1 only when the outer one returns
// and depth_ is 0. Once ended_ is set, later events are dropped.
void QtDialog::dispatch(const Event& e)
{
    if (ended_ && e.kind != EventKind::Init)
        return;
    ++depth_;
    proc_(*this, e);
    --depth_;
    if (depth_ == 0 && ended_ && running_)
        QDialog::done(result_);
}

// The first call fixes the result and later ones are ignored. Inside a handler the closing is left
// to dispatch; outside one, with the loop running, it happens here.
void QtDialog::end(int result)
{
    if (ended_)
        return;
    ended_ = true;
    result_ = result;
    timers_.killAll();
    if (depth_ == 0 && running_)
        QDialog::done(result_);
}

// The base class's reject is not called, so the dialog stays open unless the procedure answers
// Close with end().
void QtDialog::reject()
{
    // The close box during a wait notice: the procedure that waits is still running.
    if (auto* app = dynamic_cast<QtApplication*>(&desktop_); app && app->waiting())
        return;
    dispatch(Event{EventKind::Close, 0, 0, ScrollCode::EndScroll});
}

// Returns the first control with this number, or null. The number -1 never matches and gives no
// warning, while any other unknown number is logged.
QtDialog::Control* QtDialog::find(int id)
{
    if (id == -1)
        return nullptr;
    for (auto& c : controls_)
        if (c.tpl.id == id)
            return &c;
    qWarning("dialog %d has no control %d", tpl_.id, id);
    return nullptr;
}

const QtDialog::Control* QtDialog::find(int id) const { return const_cast<QtDialog*>(this)->find(id); }

QWidget* QtDialog::widget(int id) const
{
    const Control* c = find(id);
    return c ? c->widget : nullptr;
}

void QtDialog::show(int id, bool visible)
{
    if (Control* c = find(id))
        c->widget->setVisible(visible);
}

void QtDialog::enable(int id, bool enabled)
{
    if (Control* c = find(id))
        c->widget->setEnabled(enabled);
}

bool QtDialog::isEnabled(int id) const
{
    const Control* c = find(id);
    return c && c->widget->isEnabled();
}

void QtDialog::setChecked(int id, bool checked)
{
    Control* c = find(id);
    if (!c || !c->button)
        return;
    Quiet q(quiet_);
    // The group is made non-exclusive just long enough to clear the button, which can leave the
    // group with no choice at all.
    if (c->radioGroup && !checked) {
        // An exclusive group will not let its checked button go; the window system would.
        c->radioGroup->setExclusive(false);
        c->button->setChecked(false);
        c->radioGroup->setExclusive(true);
    } else {
        c->button->setChecked(checked);
    }
}

bool QtDialog::isChecked(int id) const
{
    const Control* c = find(id);
    return c && c->button && c->button->isChecked();
}

// Exactly one branch applies, by which typed field is set. A drop-down list that is not editable
// ignores the call, though text() still returns its current choice.
void QtDialog::setText(int id, std::string_view utf8)
{
    Control* c = find(id);
    if (!c)
        return;
    Quiet q(quiet_);
    const QString s = toQt(utf8);
    if (c->button)
        c->button->setText(s);
    else if (c->edit)
        c->edit->setText(s);
    else if (c->multiEdit)
        c->multiEdit->setPlainText(s);
    else if (c->combo && c->combo->isEditable())
        c->combo->setEditText(s);
    else if (c->group)
        c->group->setTitle(s);
    else if (c->label)
        c->label->setText(s);
}

std::string QtDialog::text(int id) const
{
    const Control* c = find(id);
    if (!c)
        return {};
    if (c->button)
        return fromQt(c->button->text());
    if (c->edit)
        return fromQt(c->edit->text());
    if (c->multiEdit)
        return fromQtCrLf(c->multiEdit->toPlainText());
    if (c->combo)
        return fromQt(c->combo->currentText());
    if (c->group)
        return fromQt(c->group->title());
    if (c->label)
        return fromQt(c->label->text());
    return {};
}

void QtDialog::setFocus(int id)
{
    if (Control* c = find(id))
        c->widget->setFocus();
}

void QtDialog::setImage(int id, const Image& image)
{
    Control* c = find(id);
    if (c && c->label)
        c->label->setPixmap(QPixmap::fromImage(toQImage(image)));
}

void QtDialog::setCaption(std::string_view utf8) { setWindowTitle(toQt(utf8)); }

void QtDialog::setToolTip(int id, std::string_view utf8)
{
    if (Control* c = find(id))
        c->widget->setToolTip(toQt(utf8));
}

void QtDialog::listClear(int id)
{
    Control* c = find(id);
    if (!c || !c->list)
        return;
    Quiet q(quiet_);
    c->list->clear();
}

int QtDialog::listAdd(int id, std::string_view line)
{
    Control* c = find(id);
    if (!c || !c->list)
        return -1;
    Quiet q(quiet_);
    c->list->addItem(toQt(line));
    return c->list->count() - 1;
}

void QtDialog::listInsert(int id, int index, std::string_view line)
{
    Control* c = find(id);
    if (!c || !c->list)
        return;
    Quiet q(quiet_);
    // An index outside the list appends: with 3 lines, both -1 and 7 insert at 3.
    const int i = index < 0 || index > c->list->count() ? c->list->count() : index;
    c->list->insertItem(i, toQt(line));
}

void QtDialog::listDelete(int id, int index)
{
    Control* c = find(id);
    if (!c || !c->list || index < 0 || index >= c->list->count())
        return;
    Quiet q(quiet_);
    // takeItem hands ownership of the item to the caller, so it must be deleted here or it leaks.
    delete c->list->takeItem(index);
}

int QtDialog::listCount(int id) const
{
    const Control* c = find(id);
    return c && c->list ? c->list->count() : 0;
}

std::string QtDialog::listLine(int id, int index) const
{
    const Control* c = find(id);
    if (!c || !c->list || index < 0 || index >= c->list->count())
        return {};
    return fromQt(c->list->item(index)->text());
}

// The lowest selected row, or -1. This can differ from listCurrent, which gives the row holding
// the keyboard position whether or not it is selected.
int QtDialog::listSelection(int id) const
{
    const auto all = listSelections(id);
    return all.empty() ? -1 : all.front();
}

int QtDialog::listCurrent(int id) const
{
    const Control* c = find(id);
    return c && c->list ? c->list->currentRow() : -1;
}

// An index out of range, such as -1, clears the selection but leaves the current row alone. A
// multiple-selection list adds the row to those already selected; a single-selection list replaces
// its choice and moves the current row too.
void QtDialog::listSelect(int id, int index)
{
    Control* c = find(id);
    if (!c || !c->list)
        return;
    Quiet q(quiet_);
    if (index < 0 || index >= c->list->count()) {
        c->list->clearSelection();
        return;
    }
    if (c->tpl.flags & kMultiSelect)
        c->list->item(index)->setSelected(true);
    else
        c->list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> QtDialog::listSelections(int id) const
{
    std::vector<int> out;
    const Control* c = find(id);
    if (!c || !c->list)
        return out;
    for (int i = 0; i < c->list->count(); ++i)
        if (c->list->item(i)->isSelected())
            out.push_back(i);
    return out;
}

void QtDialog::listSetSelected(int id, int index, bool selected)
{
    Control* c = find(id);
    if (!c || !c->list || index < 0 || index >= c->list->count())
        return;
    Quiet q(quiet_);
    // A single-selection list drops its old choice first. Unlike listSelect, this does not move
    // the current row.
    if (selected && !(c->tpl.flags & kMultiSelect))
        c->list->clearSelection();
    c->list->item(index)->setSelected(selected);
}

int QtDialog::listTopIndex(int id) const
{
    const Control* c = find(id);
    if (!c || !c->list || c->list->count() == 0)
        return 0;
    const QModelIndex top = c->list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void QtDialog::listSetTopIndex(int id, int index)
{
    Control* c = find(id);
    if (!c || !c->list || index < 0 || index >= c->list->count())
        return;
    // Near the end of the list the view cannot scroll far enough, so listTopIndex may then return
    // a smaller index than the one asked for.
    c->list->scrollToItem(c->list->item(index), QAbstractItemView::PositionAtTop);
}

void QtDialog::comboClear(int id)
{
    Control* c = find(id);
    if (!c || !c->combo)
        return;
    Quiet q(quiet_);
    c->combo->clear();
}

int QtDialog::comboAdd(int id, std::string_view item)
{
    Control* c = find(id);
    if (!c || !c->combo)
        return -1;
    Quiet q(quiet_);
    c->combo->addItem(toQt(item));
    // Qt selects the first item added to an empty drop-down list by itself. Testing for a count of
    // 1 undoes that once and leaves a choice made before later additions untouched.
    if (!c->combo->isEditable() && c->combo->count() == 1)
        c->combo->setCurrentIndex(-1);  // a new drop-down list shows no choice until one is made
    return c->combo->count() - 1;
}

int QtDialog::comboCount(int id) const
{
    const Control* c = find(id);
    return c && c->combo ? c->combo->count() : 0;
}

int QtDialog::comboSelection(int id) const
{
    const Control* c = find(id);
    return c && c->combo ? c->combo->currentIndex() : -1;
}

void QtDialog::comboSelect(int id, int index)
{
    Control* c = find(id);
    if (!c || !c->combo)
        return;
    Quiet q(quiet_);
    c->combo->setCurrentIndex(index >= 0 && index < c->combo->count() ? index : -1);
}

// A maximum below the minimum collapses the range to the minimum: 10 and 5 give 10 to 10. The
// stored position is pulled inside the new range, so 80 becomes 50 when the range shrinks to 0 to
// 50.
void QtDialog::setScrollRange(int id, int min, int max)
{
    Control* c = find(id);
    if (!c || !c->bar)
        return;
    Quiet q(quiet_);
    c->bar->setRange(min, std::max(min, max));
    c->scrollPos = std::clamp(c->scrollPos, c->bar->minimum(), c->bar->maximum());
    c->bar->setValue(c->scrollPos);
}

void QtDialog::setScrollPos(int id, int pos)
{
    Control* c = find(id);
    if (!c || !c->bar)
        return;
    Quiet q(quiet_);
    c->scrollPos = std::clamp(pos, c->bar->minimum(), c->bar->maximum());
    // Qt keeps the slider's position apart from the bar's value when tracking is off and the
    // slider is held, so both are set to agree with scrollPos.
    c->bar->setSliderPosition(c->scrollPos);
    c->bar->setValue(c->scrollPos);
}

// This is the position the procedure last settled on, not the slider's. During a Scroll event it
// still gives the old place, while the event carries the new one.
int QtDialog::scrollPos(int id) const
{
    const Control* c = find(id);
    return c ? c->scrollPos : 0;
}

void QtDialog::setProgress(int id, int value, int maximum)
{
    Control* c = find(id);
    if (!c || !c->progress)
        return;
    // Qt shows a busy indicator for a range of 0 to 0, so the top is at least 1. A value of 7 with
    // a maximum of 0 becomes 1 of 1, a full bar.
    const int top = std::max(maximum, 1);
    c->progress->setRange(0, top);
    c->progress->setValue(std::clamp(value, 0, top));
}

// Paints at once instead of waiting for the event loop, so a long-running handler can show its
// changes. Each control is repainted by itself as well as the dialog.
void QtDialog::repaint()
{
    QDialog::repaint();
    for (auto& c : controls_)
        c.widget->repaint();
}

}  // namespace ui::qt
