#include "ui/qt/qt_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QToolTip>
#include <QHelpEvent>
#include <QTimer>
#include <QWindow>

#include "ui/qt/qt_application.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {

namespace {

// After a readable report the next waits until the data has had time to be read: the gateway
// receive reads it during its exchange, and a descriptor left readable must not spin the loop.
constexpr int kReadableRearmMs = 50;

WindowEvent windowEvent(WindowEventKind kind, int id = 0, Point pos = {}, MouseButton button = MouseButton::Left)
{
    WindowEvent e;
    e.kind = kind;
    e.id = id;
    e.pos = pos;
    e.button = button;
    return e;
}

}  // namespace

class QtMainWindow::CanvasWidget final : public QWidget {
public:
    CanvasWidget(QtMainWindow& owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QWidget::event(e);
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = owner_.toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, owner_.qtCanvas().image());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            owner_.deliver(windowEvent(WindowEventKind::MouseDown, 0, {pos.x(), pos.y()},
                                       e->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        if (e->button() == Qt::LeftButton)
            owner_.deliver(windowEvent(WindowEventKind::DoubleClick, 0, {pos.x(), pos.y()}));
        else
            mousePressEvent(e);
    }

private:
    QtMainWindow& owner_;
};

QtMainWindow::QtMainWindow(QtApplication& app, const MainWindowSetup& setup, WindowProc proc)
    : app_(app), proc_(std::move(proc)), timers_([this](int id) {
          if (!app_.waiting())  // held during a wait notice; the next period brings it
              deliver(windowEvent(WindowEventKind::Timer, id));
      })
{
    setWindowTitle(toQt(setup.title));
    if (setup.icon.width > 0)
        setWindowIcon(QIcon(QPixmap::fromImage(toQImage(setup.icon))));
    for (const auto& item : setup.menu.items) {
        auto addItem = [this](QWidget* into, const MenuItem& m) {
            auto* a = new QAction(toQt(m.text), this);
            const int command = m.command;
            connect(a, &QAction::triggered, this, [this, command] {
                deliver(windowEvent(WindowEventKind::Command, command));
            });
            into->addAction(a);
            actions_[command] = a;
        };
        if (item.children.empty()) {
            addItem(menuBar(), item);
        } else {
            QMenu* popup = menuBar()->addMenu(toQt(item.text));
            for (const auto& child : item.children)
                addItem(popup, child);
        }
    }
    const int menuHeight = setup.menu.items.empty() ? 0 : menuBar()->sizeHint().height();
    const int clientWidth = setup.width;
    const int clientHeight = std::max(setup.height - menuHeight, 1);
    view_ = new CanvasWidget(*this, this);
    setAttribute(Qt::WA_AlwaysShowToolTips);  // the icons' hints show even while a dialog is active
    // The view shows the canvas from its top left; once the frame is known it is what fits inside.
    view_->setMinimumSize(1, 1);
    setCentralWidget(view_);
    outerSize_ = QSize(setup.width, setup.height);
    setFixedSize(outerSize_);
    canvas_ = std::make_unique<QtCanvas>(clientWidth, clientHeight, QApplication::font(), [this] { view_->update(); });
}

void QtMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitOuterSize();
    // A window manager frames the window after it is mapped: measure again then.
    QTimer::singleShot(0, this, [this] { fitOuterSize(); });
}

// The setup's size is the outer one, frame and title bar included, as the window system of the
// original counts it; the widget itself gets what is left inside the frame.
void QtMainWindow::fitOuterSize()
{
    const QWindow* window = windowHandle();
    if (!window)
        return;
    const QMargins frame = window->frameMargins();
    const QSize inner = outerSize_ - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    if (!inner.isValid() || inner == size())
        return;
    const int menuHeight = size().height() - canvas_->height();
    setFixedSize(inner);
    canvas_->resize(inner.width(), std::max(inner.height() - menuHeight, 1));
    invalidate();
}

QtMainWindow::~QtMainWindow()
{
    timers_.killAll();
}

Desktop& QtMainWindow::desktop() { return app_; }

void QtMainWindow::setTitle(std::string_view utf8) { setWindowTitle(toQt(utf8)); }
std::string QtMainWindow::title() const { return fromQt(windowTitle()); }

QAction* QtMainWindow::menuAction(int command) const
{
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void QtMainWindow::enableMenu(int command, bool enabled)
{
    if (QAction* a = menuAction(command))
        a->setEnabled(enabled);
}

bool QtMainWindow::isMenuEnabled(int command) const
{
    const QAction* a = menuAction(command);
    return a && a->isEnabled();
}

void QtMainWindow::deliver(const WindowEvent& e)
{
    if (closed_)
        return;
    ++depth_;
    proc_(*this, e);
    --depth_;
    if (depth_ == 0 && !posted_.empty())
        QTimer::singleShot(0, this, [this] { flushPosted(); });
}

void QtMainWindow::invalidate()
{
    if (paintPending_)
        return;
    paintPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!paintPending_)
            return;
        paintPending_ = false;
        deliver(windowEvent(WindowEventKind::Paint));
        view_->update();
    });
}

void QtMainWindow::paintNow()
{
    paintPending_ = false;
    deliver(windowEvent(WindowEventKind::Paint));
    view_->repaint();
}

void QtMainWindow::postCommand(int command)
{
    posted_.push_back(command);
    QTimer::singleShot(0, this, [this] { flushPosted(); });
}

void QtMainWindow::flushPosted()
{
    // A posted command runs at the top level only: after the handler that posted it and after any
    // modal loop it was posted from.
    while (!posted_.empty() && depth_ == 0 && app_.modalDepth() == 0 && !closed_) {
        const int command = posted_.front();
        posted_.pop_front();
        deliver(windowEvent(WindowEventKind::Command, command));
    }
}

void QtMainWindow::addButton(int id, std::string_view utf8, const Rect& pixels)
{
    removeButton(id);
    auto* b = new QPushButton(toQt(utf8), view_);
    b->setGeometry(pixels.left, pixels.top, pixels.width(), pixels.height());
    b->setObjectName(QStringLiteral("button%1").arg(id));
    connect(b, &QPushButton::clicked, this, [this, id] { deliver(windowEvent(WindowEventKind::Command, id)); });
    b->show();
    buttons_[id] = b;
}

void QtMainWindow::removeButton(int id)
{
    auto it = buttons_.find(id);
    if (it == buttons_.end())
        return;
    it->second->hide();
    it->second->deleteLater();
    buttons_.erase(it);
}

void QtMainWindow::focusButton(int id)
{
    auto it = buttons_.find(id);
    if (it != buttons_.end())
        it->second->setFocus(Qt::OtherFocusReason);
}

void QtMainWindow::quit(int exitCode)
{
    if (exitCode_)
        return;
    exitCode_ = exitCode;
    if (app_.loopRunning())
        QCoreApplication::exit(exitCode);
}

void QtMainWindow::close()
{
    if (closed_ || closing_)
        return;
    closing_ = true;  // a Close handler that asks to close again is not re-entered
    deliver(windowEvent(WindowEventKind::Close));
    finishClose();
}

QString QtMainWindow::toolTipAt(QPoint p) const
{
    for (const auto& t : tips_)
        if (t.rect.contains({p.x(), p.y()}))
            return toQt(t.text);
    return {};
}

void QtMainWindow::closeEvent(QCloseEvent* event)
{
    if (app_.waiting()) {  // the close box during a wait: the wait's owner is still running
        event->ignore();
        return;
    }
    close();
    event->accept();
}

void QtMainWindow::finishClose()
{
    closed_ = true;
    timers_.killAll();
    notifier_.reset();
    hide();
    if (app_.loopRunning())
        QCoreApplication::exit(exitCode_.value_or(0));
}

void QtMainWindow::watchReadable(int fd)
{
    notifier_.reset();
    if (fd < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QSocketNotifier* n = notifier_.get();
    connect(n, &QSocketNotifier::activated, this, [this, n] {
        n->setEnabled(false);
        deliver(windowEvent(WindowEventKind::NetReady));
        QTimer::singleShot(kReadableRearmMs, n, [n] { n->setEnabled(true); });
    });
}

}  // namespace ui::qt
