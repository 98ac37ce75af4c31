// The widgets of a dialog's controls, one maker per control kind, apart from the dialog's run
// and its control calls: a new control kind is added here.
#include "ui/qt/qt_dialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "ui/qt/qt_text.h"
#include "ui/radio_groups.h"

namespace ui::qt {

namespace {

// Only a to z are changed, so "aé1" becomes "Aé1". Each character is replaced by exactly one, so
// the length stays the same and makeEdit can put the cursor back where it was.
QString upperAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

}  // namespace

// Appends one entry to controls_ per call. The calls must come in template order from index 0, so
// that controls_[index] and tpl_.controls[index] mean the same control; the scroll bar handlers
// rely on this. The caller passes the same groups map for all controls of a dialog, so that radio
// buttons of one group meet in one QButtonGroup.
void QtDialog::makeControl(size_t index, std::map<size_t, QButtonGroup*>& groups)
{
    const ControlTemplate& t = tpl_.controls[index];
    controls_.push_back(Control{});
    Control& c = controls_.back();
    // The copy comes before the switch because the makers read their text, flags and id from
    // c.tpl.
    c.tpl = t;
    switch (t.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton: c.widget = makeButton(c); break;
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: c.widget = makeCheckable(c, index, groups); break;
    case ControlKind::Edit: c.widget = makeEdit(c); break;
    case ControlKind::ListBox: c.widget = makeListBox(c); break;
    case ControlKind::DropDownList:
    case ControlKind::ComboBox: c.widget = makeComboBox(c); break;
    case ControlKind::ScrollBar: c.widget = makeScrollBar(c, index); break;
    case ControlKind::GroupBox: c.widget = makeGroupBox(c); break;
    case ControlKind::Label: c.widget = makeLabel(c); break;
    case ControlKind::Bitmap: c.widget = makeBitmap(c); break;
    case ControlKind::ProgressBar: c.widget = makeProgressBar(c); break;
    }
    const Rect px = unitsToPixels(t.rect, units_);
    int height = px.height();
    // With a size hint of 24 pixels, a template height of 200 becomes 24, while one of 10 stays
    // 10.
    if (c.combo)  // the template's height includes the dropped-down list
        height = std::min(std::max(height, 1), c.combo->sizeHint().height());
    c.widget->setGeometry(px.left, px.top, std::max(px.width(), 1), std::max(height, 1));
    c.widget->setObjectName(QStringLiteral("ctl%1").arg(t.id));
    c.widget->setEnabled(!(t.flags & kDisabled));
    // A child hidden explicitly stays hidden when the dialog is shown; the others appear together
    // with it.
    c.widget->setVisible(!(t.flags & kHidden));
}

QWidget* QtDialog::makeButton(Control& c)
{
    auto* b = new QPushButton(toQt(c.tpl.text), this);
    // Enter presses the push button that has the focus, else the default button; an edit or
    // list passes Enter on to the default, a multi-line edit keeps it.
    b->setAutoDefault(true);
    b->setDefault(c.tpl.kind == ControlKind::DefaultButton);
    connect(b, &QPushButton::clicked, this, reporter(c.tpl.id, notify::kClicked));
    c.button = b;
    return b;
}

// Radio buttons and check boxes: checkable, plain or drawn as push buttons.
QWidget* QtDialog::makeCheckable(Control& c, size_t index, std::map<size_t, QButtonGroup*>& groups)
{
    const ControlTemplate& t = c.tpl;
    const QString text = toQt(t.text);
    QAbstractButton* b = nullptr;
    if (t.flags & kPushLike) {
        auto* p = new QPushButton(text, this);
        // An auto-default button would take over Enter while it has the focus, and Enter would
        // then toggle it instead of pressing the default button.
        p->setAutoDefault(false);
        b = p;
    } else if (t.kind == ControlKind::RadioButton) {
        b = new QRadioButton(text, this);
    } else {
        b = new QCheckBox(text, this);
    }
    b->setCheckable(true);
    // Qt turns this on for radio buttons and then treats those with the same parent as one group.
    // All controls here are children of the dialog, so exclusion is left to the QButtonGroup
    // below.
    b->setAutoExclusive(false);
    if (t.kind == ControlKind::RadioButton) {
        // The first index of the group is its key: if controls 3, 4 and 5 form a group, each of
        // them looks up groups[3]. The list cannot be empty here, since this control is a radio
        // button.
        const size_t first = radioGroup(tpl_, index).front();
        // A new key yields a null pointer, and the reference writes the group made below back into
        // the map for the next button.
        QButtonGroup*& g = groups[first];
        if (!g) {
            g = new QButtonGroup(this);
            g->setExclusive(true);
        }
        g->addButton(b);
        c.radioGroup = g;
    }
    // setChecked does not emit clicked, so a state set by the program sends no report from here.
    connect(b, &QAbstractButton::clicked, this, reporter(t.id, notify::kClicked));
    c.button = b;
    return b;
}

QWidget* QtDialog::makeEdit(Control& c)
{
    const ControlTemplate& t = c.tpl;
    const int id = t.id;
    const QString text = toQt(t.text);
    if (t.flags & kMultiLine) {
        // The text goes in through the constructor, before the signal is connected, so the initial
        // content reports no change.
        auto* e = new QPlainTextEdit(text, this);
        e->setReadOnly(t.flags & kReadOnly);
        e->setVerticalScrollBarPolicy((t.flags & kVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        connect(e, &QPlainTextEdit::textChanged, this, reporter(id, notify::kEditChange));
        c.multiEdit = e;
        return e;
    }
    auto* e = new QLineEdit(text, this);
    e->setReadOnly(t.flags & kReadOnly);
    const bool upper = t.flags & kUpperCase;
    // The text is upper-cased before the command goes out, so a handler that reads the edit finds
    // the final text. setText moves the cursor to the end, hence the saved position, and does not
    // emit textEdited, so this handler does not call itself.
    connect(e, &QLineEdit::textEdited, this, [this, id, e, upper](const QString& s) {
        if (upper && upperAscii(s) != s) {
            const int pos = e->cursorPosition();
            Quiet q(quiet_);
            e->setText(upperAscii(s));
            e->setCursorPosition(pos);
        }
        command(id, notify::kEditChange);
    });
    c.edit = e;
    return e;
}

QWidget* QtDialog::makeListBox(Control& c)
{
    const unsigned flags = c.tpl.flags;
    const int id = c.tpl.id;
    auto* l = new QListWidget(this);
    l->setSelectionMode((flags & kMultiSelect) ? QAbstractItemView::MultiSelection
                                               : QAbstractItemView::SingleSelection);
    if (flags & kVScroll)
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without kNotify nothing is connected, and the list reports neither selections nor double
    // clicks.
    if (flags & kNotify) {
        connect(l, &QListWidget::itemSelectionChanged, this, reporter(id, notify::kSelChange));
        connect(l, &QListWidget::itemDoubleClicked, this, reporter(id, notify::kDblClick));
    }
    c.list = l;
    return l;
}

// Drop-down lists and (editable) combo boxes.
QWidget* QtDialog::makeComboBox(Control& c)
{
    const int id = c.tpl.id;
    auto* b = new QComboBox(this);
    // Must come before lineEdit() is asked for below: a combo box that is not editable has none
    // and returns null.
    b->setEditable(c.tpl.kind == ControlKind::ComboBox);
    connect(b, &QComboBox::activated, this, reporter(id, notify::kSelChange));
    if (b->lineEdit())
        connect(b->lineEdit(), &QLineEdit::textEdited, this, [this, id] { command(id, notify::kEditChange); });
    c.combo = b;
    return b;
}

QWidget* QtDialog::makeScrollBar(Control& c, size_t index)
{
    auto* s = new QScrollBar(Qt::Vertical, this);
    s->setRange(0, 100);
    s->setPageStep(10);
    // Qt emits actionTriggered after setting the slider position but before updating the value, so
    // a drag must report sliderPosition(). The handlers look the control up by index on each call
    // instead of holding on to the reference c.
    connect(s, &QScrollBar::actionTriggered, this, [this, index](int action) {
        Control& bar = controls_[index];
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: scrolled(bar, ScrollCode::LineUp, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: scrolled(bar, ScrollCode::LineDown, 0); break;
        case QAbstractSlider::SliderPageStepSub: scrolled(bar, ScrollCode::PageUp, 0); break;
        case QAbstractSlider::SliderPageStepAdd: scrolled(bar, ScrollCode::PageDown, 0); break;
        case QAbstractSlider::SliderToMinimum: scrolled(bar, ScrollCode::Top, 0); break;
        case QAbstractSlider::SliderToMaximum: scrolled(bar, ScrollCode::Bottom, 0); break;
        case QAbstractSlider::SliderMove:
            if (!quiet_)
                dispatch(Event{EventKind::Scroll, bar.tpl.id, bar.bar->sliderPosition(), ScrollCode::ThumbTrack});
            break;
        default: break;
        }
    });
    connect(s, &QScrollBar::sliderReleased, this, [this, index] {
        Control& bar = controls_[index];
        scrolled(bar, ScrollCode::ThumbPosition, bar.bar->sliderPosition());
    });
    c.bar = s;
    return s;
}

QWidget* QtDialog::makeGroupBox(Control& c)
{
    // The box is only a frame: the controls drawn inside it are children of the dialog too, not of
    // the box.
    c.group = new QGroupBox(toQt(c.tpl.text), this);
    return c.group;
}

QWidget* QtDialog::makeLabel(Control& c)
{
    auto* l = new QLabel(toQt(c.tpl.text), this);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.label = l;
    return l;
}

QWidget* QtDialog::makeBitmap(Control& c)
{
    auto* l = new QLabel(this);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.label = l;
    return l;
}

QWidget* QtDialog::makeProgressBar(Control& c)
{
    auto* p = new QProgressBar(this);
    // Value 0 of 1 shows an empty bar; a range of 0 to 0 would make Qt show a busy indicator
    // instead.
    p->setRange(0, 1);
    p->setValue(0);
    p->setTextVisible(false);
    c.progress = p;
    return p;
}

}  // namespace ui::qt
