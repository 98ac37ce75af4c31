#include "ui/qt/qt_application.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTranslator>

#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_main_window.h"
#include "resources/texts.h"
#include "ui/qt/qt_text.h"

namespace ui::qt {

namespace {

// Latin and symbols first, then the CJK family: a character missing from one family falls back to
// the next. The CJK family alone draws "℃" as an empty glyph that fontconfig still claims.
const char* const kFontFamilies[] = {"DejaVu Sans", "WenQuanYi Micro Hei"};
constexpr int kFontPointSize = 9;

// Call only once the QApplication exists, since the font database and the default font depend on
// it.
QFont applicationFont()
{
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const char* f : kFontFamilies)
        if (installed.contains(QString::fromLatin1(f)))
            families << QString::fromLatin1(f);
    // With neither family installed, Qt's default family is kept and only the size is set.
    if (families.isEmpty())
        return QFont(QApplication::font().family(), kFontPointSize);
    QFont font(families.first(), kFontPointSize);
    font.setFamilies(families);
    return font;
}

QMessageBox::Icon toQtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A message box is as wide as its text needs, which can be narrower than its caption with the
// title bar's icon and buttons beside it: a spacer under the text widens it to fit the caption.
void fitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int width = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kTitleBarAllowance;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// Keeps the count of modal loops while one runs.
struct ModalScope {
    // A reference, so nested scopes count in the same variable; the destructor takes the count
    // back on every way out.
    int& depth;
    explicit ModalScope(int& d) : depth(d) { ++depth; }
    ~ModalScope() { --depth; }
};

}  // namespace

// QApplication keeps a reference to the argument count, so it gets the member and not the
// parameter, which ends with the constructor. argc_ must therefore be initialized before app_.
QtApplication::QtApplication(int argc, char** argv) : argc_(argc), app_(std::make_unique<QApplication>(argc_, argv))
{
    QApplication::setQuitOnLastWindowClosed(false);  // the program ends through quit() and close only
    QApplication::setFont(applicationFont());
    // Qt's own texts (the standard buttons "确定", "取消") follow the interface's language.
    qtChinese_ = std::make_unique<QTranslator>();
    // If no translation file is found, nothing is installed and Qt's built-in texts remain.
    // Installing does not transfer ownership, which is why a member holds the translator.
    if (rxq::resources::language() == rxq::resources::Language::Chinese &&
        qtChinese_->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtChinese_.get());
}

QtApplication::~QtApplication()
{
    // Widgets must be destroyed while the QApplication still exists, so both go here explicitly,
    // whatever the order of the members.
    waitNotice_.reset();
    window_.reset();
    while (waitCursor_ > 0)
        popWaitCursor();
}

int QtApplication::run(const MainWindowSetup& setup, WindowProc proc)
{
    window_ = std::make_unique<QtMainWindow>(*this, setup, std::move(proc));
    window_->deliver([] {
        WindowEvent e;
        e.kind = WindowEventKind::Create;
        return e;
    }());
    // The Create handler may already have quit or closed the window; it is then not shown, and a
    // close without an exit code returns 0.
    if (window_->exitCode() || window_->isClosed())
        return window_->exitCode().value_or(0);
    window_->show();
    window_->invalidate();
    window_->flushPosted();
    // A quit or close asked for by a command posted at start-up came before there was a loop to
    // leave: entering it now would never return.
    if (window_->exitCode() || window_->isClosed())
        return window_->exitCode().value_or(0);
    loopRunning_ = true;
    const int code = QApplication::exec();
    loopRunning_ = false;
    // A code given to quit() takes precedence over the one the Qt loop returns.
    return window_->exitCode().value_or(code);
}

QWidget* QtApplication::dialogParent() const
{
    // An open modal dialog comes first, so a nested dialog or message box stacks above it and not
    // behind it. A closed main window is not used as parent; null makes the new window top-level.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return window_ && !window_->isClosed() ? window_.get() : nullptr;
}

int QtApplication::runModal(const DialogTemplate& dialog, DialogProc proc)
{
    int result = 0;
    {
        // The inner block destroys the dialog and lowers the count before the test below. With a
        // dialog opened from another, the inner one returns at depth 1 and schedules nothing; the
        // outer one returns at depth 0 and does.
        ModalScope scope(modalDepth_);
        QtDialog d(*this, dialog, std::move(proc), dialogParent());
        result = d.runModal();
    }
    // The zero timer defers the flush until control is back in an event loop, so posted commands
    // do not run inside the caller. With the window as context object, the call is dropped if the
    // window is destroyed first.
    if (modalDepth_ == 0 && window_)
        QTimer::singleShot(0, window_.get(), [w = window_.get()] { w->flushPosted(); });
    return result;
}

Answer QtApplication::message(const MessageBox& box)
{
    ModalScope scope(modalDepth_);
    QMessageBox mb(toQtIcon(box.icon), toQt(box.caption), toQt(box.text), QMessageBox::NoButton, dialogParent());
    switch (box.buttons) {
    case Buttons::Ok: mb.setStandardButtons(QMessageBox::Ok); mb.setEscapeButton(QMessageBox::Ok); break;
    case Buttons::OkCancel:
        mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        mb.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        mb.setEscapeButton(QMessageBox::No);
        break;
    }
    fitCaption(mb);
    mb.exec();
    switch (mb.standardButton(mb.clickedButton())) {
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
    }
    return box.buttons == Buttons::OkCancel && !mb.clickedButton() ? Answer::Cancel
           : box.buttons == Buttons::YesNo                        ? Answer::No
                                                                  : Answer::Ok;
}

// Qt offers a single beep, so the kind makes no difference.
void QtApplication::beep(BeepKind) { QApplication::beep(); }

void QtApplication::pushWaitCursor()
{
    ++waitCursor_;
    // Qt stacks override cursors, so each push needs its own restore.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtApplication::popWaitCursor()
{
    // An unmatched pop is ignored, which keeps the count from going negative.
    if (waitCursor_ == 0)
        return;
    --waitCursor_;
    QGuiApplication::restoreOverrideCursor();
}

int QtApplication::screenWidth() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Size of the primary screen only; 0 when there is none.
    return s ? s->geometry().width() : 0;
}

int QtApplication::screenHeight() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

MainWindow* QtApplication::mainWindow() { return window_.get(); }

void QtApplication::showWait(std::string_view text)
{
    // Built on the first wait and reused: endWait() only hides it.
    if (!waitNotice_) {
        waitNotice_ = std::make_unique<QLabel>();
        waitNotice_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        waitNotice_->setObjectName(QStringLiteral("waitNotice"));
        waitNotice_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        waitNotice_->setLineWidth(2);
        waitNotice_->setMargin(12);
        waitNotice_->setAlignment(Qt::AlignCenter);
    }
    waiting_ = true;
    waitNotice_->setText(toQt(text));
    // The size must fit the new text before centring uses it: a 300 by 60 notice over a frame
    // centred at (400, 300) moves to (250, 270).
    waitNotice_->adjustSize();
    if (const QWidget* over = dialogParent(); over && over != waitNotice_.get()) {
        const QRect r = over->frameGeometry();
        waitNotice_->move(r.center() - QPoint(waitNotice_->width() / 2, waitNotice_->height() / 2));
    }
    waitNotice_->show();
    waitNotice_->raise();
    // Paints and exposures only: the operator's input and the socket reports wait until it is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

void QtApplication::endWait()
{
    // WaitNotice calls this even if it showed nothing; returning here avoids processing events for
    // a wait that never began.
    if (!waiting_)
        return;
    waiting_ = false;
    if (waitNotice_)
        waitNotice_->hide();
    // Lets the windows repaint where the notice was, still without taking input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace ui::qt
