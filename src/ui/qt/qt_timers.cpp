/*
 * Keeps one QTimer per id and passes its timeouts to the handler; a timeout that comes while that
 * id's handler runs is remembered and repeated once afterwards.
 */
#include "ui/qt/qt_timers.h"

namespace ui::qt {

void QtTimers::set(int id, int periodMs)
{
    Entry& e = timers_[id];
    if (!e.timer) {
        e.timer = std::make_unique<QTimer>();
        QObject::connect(e.timer.get(), &QTimer::timeout, &context_, [this, id] { tick(id); });
    }
    // Restarting forgets a tick missed under the earlier period.
    e.missed = false;
    e.timer->start(std::max(periodMs, 0));
}

void QtTimers::kill(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second.timer->stop();
    it->second.missed = false;
}

void QtTimers::killAll()
{
    for (auto& [id, e] : timers_) {
        e.timer->stop();
        e.missed = false;
    }
}

void QtTimers::tick(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (it->second.running) {
        it->second.missed = true;
        return;
    }
    it->second.running = true;
    deliver_(id);
    Entry& e = timers_[id];
    e.running = false;
    if (e.missed && e.timer->isActive()) {
        e.missed = false;
        // Queued through the event loop instead of called here; a kill may come in between, so the
        // timer is looked up and checked again.
        QTimer::singleShot(0, &context_, [this, id] {
            auto again = timers_.find(id);
            if (again != timers_.end() && again->second.timer->isActive())
                tick(id);
        });
    }
}

}  // namespace ui::qt
