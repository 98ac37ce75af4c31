/*
 * Numbers messages from one counter and merges two stores, the memory deque and an optional
 * database, into a single order by seq. after() searches the deque by halves and removeThrough()
 * pops from its front, so both need memory_ to stay in rising seq order.
 */
#include "watch/outbox.h"

#include <algorithm>

#include "watch/db_sink.h"

namespace rxq::watch {

void Outbox::useDatabase(DbSink* db)
{
    db_ = db;
    // The counter can only rise here: numbers already handed out are not given again, even when
    // the database's last id is lower.
    if (db_)
        lastSeq_ = std::max(lastSeq_, db_->lastMessageSeq());
}

std::vector<OutMessage> Outbox::number(std::vector<std::pair<std::string, std::string>> messages)
{
    std::vector<OutMessage> out;
    out.reserve(messages.size());
    for (auto& [topic, payload] : messages)
        out.push_back({++lastSeq_, std::move(topic), std::move(payload)});
    return out;
}

void Outbox::add(std::string topic, std::string payload) { keep({{++lastSeq_, std::move(topic), std::move(payload)}}); }

void Outbox::keep(std::vector<OutMessage> messages)
{
    for (OutMessage& m : messages) {
        lastSeq_ = std::max(lastSeq_, m.seq);
        memory_.push_back(std::move(m));
    }
    // With a limit of 3 and five messages held, the two at the front go and dropped_ grows by 2.
    while (memory_.size() > limit_) {
        memory_.pop_front();
        ++dropped_;
    }
}

std::vector<OutMessage> Outbox::after(int64_t seq, size_t limit) const
{
    std::vector<OutMessage> out;
    if (db_)
        out = db_->pendingAfter(seq, limit);
    auto it = std::upper_bound(memory_.begin(), memory_.end(), seq,
                               [](int64_t s, const OutMessage& m) { return s < m.seq; });
    for (size_t n = 0; it != memory_.end() && n < limit; ++it, ++n)
        out.push_back(*it);
    // Both are in order; merged, the first `limit` of them.
    std::sort(out.begin(), out.end(), [](const OutMessage& a, const OutMessage& b) { return a.seq < b.seq; });
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

void Outbox::removeThrough(int64_t seq)
{
    delivered_ = std::max(delivered_, seq);
    while (!memory_.empty() && memory_.front().seq <= seq)
        memory_.pop_front();
    // The removal uses delivered_, not seq, so one success also clears what earlier failed
    // removals left behind.
    if (db_)
        removalPending_ = !db_->removePendingThrough(delivered_);
}

void Outbox::retryRemoval()
{
    if (db_ && removalPending_)
        removalPending_ = !db_->removePendingThrough(delivered_);
}

size_t Outbox::size() const
{
    if (!db_)
        return memory_.size();
    // While a removal is pending the database still holds delivered rows, so only those after
    // delivered_ count.
    return (removalPending_ ? db_->pendingCountAfter(delivered_) : db_->pendingCount()) + memory_.size();
}

std::vector<OutMessage> Outbox::takeMemory()
{
    std::vector<OutMessage> out(memory_.begin(), memory_.end());
    memory_.clear();
    return out;
}

}  // namespace rxq::watch
