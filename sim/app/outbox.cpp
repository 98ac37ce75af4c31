/*
 * Keeps replies in the order they were added and sorts them only when the due ones are taken; the
 * server's loop sleeps no longer than usUntilNext(), then sends what takeDue() returns.
 */
#include "outbox.h"

#include <algorithm>

namespace simapp {

std::vector<Outgoing> Outbox::takeDue(int64_t nowUs)
{
    // Stable, so replies due at the same microsecond leave in the order they were added.
    std::stable_sort(items_.begin(), items_.end(), [](const Outgoing& a, const Outgoing& b) { return a.dueUs < b.dueUs; });
    const auto split = std::find_if(items_.begin(), items_.end(), [&](const Outgoing& o) { return o.dueUs > nowUs; });
    std::vector<Outgoing> due(std::make_move_iterator(items_.begin()), std::make_move_iterator(split));
    items_.erase(items_.begin(), split);
    return due;
}

void Outbox::dropConnection(int connection)
{
    std::erase_if(items_, [&](const Outgoing& o) { return o.connection == connection; });
}

int64_t Outbox::usUntilNext(int64_t nowUs) const
{
    if (items_.empty())
        return -1;
    int64_t first = items_.front().dueUs;
    for (const Outgoing& o : items_)
        first = std::min(first, o.dueUs);
    // An overdue item gives 0, since a negative result would read as nothing waiting.
    return std::max<int64_t>(first - nowUs, 0);
}

}  // namespace simapp
