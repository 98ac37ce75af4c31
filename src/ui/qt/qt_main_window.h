#pragma once
// The main window: fixed size, menu from a MenuTemplate, the canvas as its client area, client-area
// buttons, timers, posted commands and the readable report of a watched socket.
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include <QMainWindow>

#include "ui/desktop.h"
#include "ui/qt/qt_canvas.h"
#include "ui/qt/qt_timers.h"

class QAction;
class QPushButton;
class QSocketNotifier;

namespace ui::qt {

class QtApplication;

class QtMainWindow final : public QMainWindow, public ui::MainWindow {
public:
    QtMainWindow(QtApplication& app, const MainWindowSetup& setup, WindowProc proc);
    ~QtMainWindow() override;

    // ui::MainWindow
    Desktop& desktop() override;
    void setTitle(std::string_view utf8) override;
    std::string title() const override;
    void enableMenu(int command, bool enabled) override;
    bool isMenuEnabled(int command) const override;
    void redrawMenuBar() override {}
    Canvas& canvas() override { return *canvas_; }
    Rect clientRect() const override { return {0, 0, canvas_->width(), canvas_->height()}; }
    void invalidate() override;
    void paintNow() override;
    void postCommand(int command) override;
    void setTimer(int timerId, int periodMs) override { timers_.set(timerId, periodMs); }
    void killTimer(int timerId) override { timers_.kill(timerId); }
    void addButton(int id, std::string_view utf8, const Rect& pixels) override;
    void removeButton(int id) override;
    bool hasButton(int id) const override { return buttons_.count(id) != 0; }
    void focusButton(int id) override;
    void quit(int exitCode) override;
    void close() override;
    void watchReadable(int fd) override;
    void setToolTips(std::vector<HoverTip> tips) override { tips_ = std::move(tips); }
    // The hint of the rectangle holding a client point, or "".
    QString toolTipAt(QPoint p) const;

    void deliver(const WindowEvent& e);
    // Runs what was posted while handlers or modal loops were busy.
    void flushPosted();
    std::optional<int> exitCode() const { return exitCode_; }
    bool isClosed() const { return closed_; }
    QtCanvas& qtCanvas() { return *canvas_; }
    QAction* menuAction(int command) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class CanvasWidget;
    void finishClose();
    void fitOuterSize();

    QtApplication& app_;
    WindowProc proc_;
    CanvasWidget* view_ = nullptr;
    std::unique_ptr<QtCanvas> canvas_;
    QSize outerSize_;
    std::map<int, QAction*> actions_;
    std::map<int, QPushButton*> buttons_;
    std::vector<HoverTip> tips_;
    std::deque<int> posted_;
    QtTimers timers_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<int> exitCode_;
    int depth_ = 0;
    bool paintPending_ = false;
    bool closed_ = false;
    bool closing_ = false;
};

}  // namespace ui::qt
