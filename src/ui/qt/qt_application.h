#pragma once
// The Qt 6 window system: owns the QApplication, runs modal dialogs and message boxes, and the main
// window. The application font is a family list, "DejaVu Sans" then "WenQuanYi Micro Hei" (those
// installed), so that Latin, symbols such as "℃" and the Chinese texts all find a glyph.
#include <memory>

#include "ui/desktop.h"

class QApplication;
class QLabel;
class QTranslator;
class QWidget;

namespace ui::qt {

class QtMainWindow;

// Pixels a message box's title bar takes beside its caption (icon, close button, margins), allowed
// for when the box is sized to show its caption whole.
inline constexpr int kTitleBarAllowance = 96;

class QtApplication final : public ui::Application, public ui::Desktop {
public:
    QtApplication(int argc, char** argv);
    ~QtApplication() override;

    // ui::Application
    Desktop& desktop() override { return *this; }
    int run(const MainWindowSetup& setup, WindowProc proc) override;

    // ui::Desktop
    int runModal(const DialogTemplate& dialog, DialogProc proc) override;
    Answer message(const MessageBox& box) override;
    void beep(BeepKind kind) override;
    void pushWaitCursor() override;
    void popWaitCursor() override;
    int screenWidth() const override;
    int screenHeight() const override;
    MainWindow* mainWindow() override;
    void showWait(std::string_view text) override;
    void endWait() override;

    // A wait notice is up: timers hold their ticks and the window's close waits.
    bool waiting() const { return waiting_; }
    QLabel* waitNotice() const { return waitNotice_.get(); }
    QtMainWindow* qtMainWindow() { return window_.get(); }
    // Modal loops running (dialogs and message boxes): posted commands wait for none.
    int modalDepth() const { return modalDepth_; }
    bool loopRunning() const { return loopRunning_; }

private:
    QWidget* dialogParent() const;

    int argc_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QTranslator> qtChinese_;
    std::unique_ptr<QtMainWindow> window_;
    std::unique_ptr<QLabel> waitNotice_;
    bool waiting_ = false;
    int modalDepth_ = 0;
    int waitCursor_ = 0;
    bool loopRunning_ = false;
};

}  // namespace ui::qt
