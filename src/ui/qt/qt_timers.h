#pragma once
// Timers by id for one window. A timer's handler is never re-entered: a tick that comes while its
// handler runs (inside a nested loop: a message box, a dialog) is delivered once after it returns.
#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QTimer>

namespace ui::qt {

class QtTimers {
public:
    explicit QtTimers(std::function<void(int id)> deliver) : deliver_(std::move(deliver)) {}
    QtTimers(const QtTimers&) = delete;
    QtTimers& operator=(const QtTimers&) = delete;

    void set(int id, int periodMs);
    void kill(int id);
    void killAll();

private:
    struct Entry {
        std::unique_ptr<QTimer> timer;
        bool running = false;
        bool missed = false;
    };
    void tick(int id);

    std::function<void(int)> deliver_;
    std::map<int, Entry> timers_;  // never erased while a handler runs: entries are only stopped
    QObject context_;
};

}  // namespace ui::qt
