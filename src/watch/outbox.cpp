#include "watch/outbox.h"

#include <algorithm>

#include "watch/db_sink.h"

namespace rxq::watch {

void Outbox::add(std::string topic, std::string payload)
{
    memory_.push_back({++lastSeq_, std::move(topic), std::move(payload)});
    while (memory_.size() > limit_) {
        memory_.pop_front();
        ++dropped_;
    }
}

std::vector<OutMessage> Outbox::after(int64_t seq, size_t limit) const
{
    if (db_)
        return db_->pendingAfter(seq, limit);
    std::vector<OutMessage> out;
    auto it = std::upper_bound(memory_.begin(), memory_.end(), seq,
                               [](int64_t s, const OutMessage& m) { return s < m.seq; });
    for (; it != memory_.end() && out.size() < limit; ++it)
        out.push_back(*it);
    return out;
}

void Outbox::removeThrough(int64_t seq)
{
    if (db_) {
        db_->removePendingThrough(seq);
        return;
    }
    while (!memory_.empty() && memory_.front().seq <= seq)
        memory_.pop_front();
}

size_t Outbox::size() const { return db_ ? db_->pendingCount() : memory_.size(); }

}  // namespace rxq::watch
