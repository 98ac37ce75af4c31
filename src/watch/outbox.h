#pragma once
// The messages waiting for the broker, oldest first: in the database when there is one (so they
// outlive the process), else in memory up to a bound, the oldest dropped and counted past it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace rxq::watch {

class DbSink;

struct OutMessage {
    int64_t seq = 0;  // increasing; the database's row id when stored there
    std::string topic;
    std::string payload;
};

class Outbox {
public:
    explicit Outbox(size_t limit) : limit_(limit) {}
    // From now on the messages are the database's (written with each pass by DbSink::write).
    void useDatabase(DbSink* db) { db_ = db; }
    bool inDatabase() const { return db_ != nullptr; }

    // In memory only: appends, dropping the oldest past the bound.
    void add(std::string topic, std::string payload);
    // Up to `limit` messages after `seq`, in order.
    std::vector<OutMessage> after(int64_t seq, size_t limit) const;
    // The broker has every message up to `seq`: they go.
    void removeThrough(int64_t seq);
    size_t size() const;
    // Messages dropped at the bound so far.
    uint64_t dropped() const { return dropped_; }

private:
    size_t limit_;
    DbSink* db_ = nullptr;
    std::deque<OutMessage> memory_;
    int64_t lastSeq_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace rxq::watch
