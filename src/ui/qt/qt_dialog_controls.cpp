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

QString upperAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

}  // namespace

void QtDialog::makeControl(size_t index, std::map<size_t, QButtonGroup*>& groups)
{
    const ControlTemplate& t = tpl_.controls[index];
    controls_.push_back(Control{});
    Control& c = controls_.back();
    c.tpl = t;
    const int id = t.id;
    const QString text = toQt(t.text);
    auto clicked = [this, id] {
        if (!quiet_)
            command(id, notify::kClicked);
    };
    switch (t.kind) {
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* b = new QPushButton(text, this);
        // Enter presses the push button that has the focus, else the default button; an edit or
        // list passes Enter on to the default, a multi-line edit keeps it.
        b->setAutoDefault(true);
        b->setDefault(t.kind == ControlKind::DefaultButton);
        connect(b, &QPushButton::clicked, this, clicked);
        c.button = b;
        break;
    }
    case ControlKind::RadioButton:
    case ControlKind::CheckBox: {
        QAbstractButton* b = nullptr;
        if (t.flags & kPushLike) {
            auto* p = new QPushButton(text, this);
            p->setAutoDefault(false);
            b = p;
        } else if (t.kind == ControlKind::RadioButton) {
            b = new QRadioButton(text, this);
        } else {
            b = new QCheckBox(text, this);
        }
        b->setCheckable(true);
        b->setAutoExclusive(false);
        if (t.kind == ControlKind::RadioButton) {
            const size_t first = radioGroup(tpl_, index).front();
            QButtonGroup*& g = groups[first];
            if (!g) {
                g = new QButtonGroup(this);
                g->setExclusive(true);
            }
            g->addButton(b);
            c.radioGroup = g;
        }
        connect(b, &QAbstractButton::clicked, this, clicked);
        c.button = b;
        break;
    }
    case ControlKind::Edit:
        if (t.flags & kMultiLine) {
            auto* e = new QPlainTextEdit(text, this);
            e->setReadOnly(t.flags & kReadOnly);
            e->setVerticalScrollBarPolicy((t.flags & kVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            connect(e, &QPlainTextEdit::textChanged, this, [this, id] {
                if (!quiet_)
                    command(id, notify::kEditChange);
            });
            c.multiEdit = e;
        } else {
            auto* e = new QLineEdit(text, this);
            e->setReadOnly(t.flags & kReadOnly);
            const bool upper = t.flags & kUpperCase;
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
        }
        break;
    case ControlKind::ListBox: {
        auto* l = new QListWidget(this);
        l->setSelectionMode((t.flags & kMultiSelect) ? QAbstractItemView::MultiSelection
                                                     : QAbstractItemView::SingleSelection);
        if (t.flags & kVScroll)
            l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (t.flags & kNotify) {
            connect(l, &QListWidget::itemSelectionChanged, this, [this, id] {
                if (!quiet_)
                    command(id, notify::kSelChange);
            });
            connect(l, &QListWidget::itemDoubleClicked, this, [this, id] {
                if (!quiet_)
                    command(id, notify::kDblClick);
            });
        }
        c.list = l;
        break;
    }
    case ControlKind::DropDownList:
    case ControlKind::ComboBox: {
        auto* b = new QComboBox(this);
        b->setEditable(t.kind == ControlKind::ComboBox);
        connect(b, &QComboBox::activated, this, [this, id] {
            if (!quiet_)
                command(id, notify::kSelChange);
        });
        if (b->lineEdit())
            connect(b->lineEdit(), &QLineEdit::textEdited, this, [this, id] { command(id, notify::kEditChange); });
        c.combo = b;
        break;
    }
    case ControlKind::ScrollBar: {
        auto* s = new QScrollBar(Qt::Vertical, this);
        s->setRange(0, 100);
        s->setPageStep(10);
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
        break;
    }
    case ControlKind::GroupBox: c.group = new QGroupBox(text, this); break;
    case ControlKind::Label: {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        c.label = l;
        break;
    }
    case ControlKind::Bitmap: {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        c.label = l;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* p = new QProgressBar(this);
        p->setRange(0, 1);
        p->setValue(0);
        p->setTextVisible(false);
        c.progress = p;
        break;
    }
    }
    c.widget = c.button ? static_cast<QWidget*>(c.button)
               : c.edit ? static_cast<QWidget*>(c.edit)
               : c.multiEdit ? static_cast<QWidget*>(c.multiEdit)
               : c.list ? static_cast<QWidget*>(c.list)
               : c.combo ? static_cast<QWidget*>(c.combo)
               : c.bar ? static_cast<QWidget*>(c.bar)
               : c.group ? static_cast<QWidget*>(c.group)
               : c.progress ? static_cast<QWidget*>(c.progress)
                         : static_cast<QWidget*>(c.label);
    const Rect px = unitsToPixels(t.rect, units_);
    int height = px.height();
    if (c.combo)  // the template's height includes the dropped-down list
        height = std::min(std::max(height, 1), c.combo->sizeHint().height());
    c.widget->setGeometry(px.left, px.top, std::max(px.width(), 1), std::max(height, 1));
    c.widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    c.widget->setEnabled(!(t.flags & kDisabled));
    c.widget->setVisible(!(t.flags & kHidden));
}

}  // namespace ui::qt
