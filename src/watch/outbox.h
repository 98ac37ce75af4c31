#pragma once
// The messages waiting for the broker, oldest first, numbered in one sequence: in the database when
// there is one (so they outlive the process), else in memory up to a bound, the oldest dropped and
// counted past it. With a database, the messages of a pass the file did not take wait in memory
// beside the file's, under the same bound.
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
    // From now on the messages are the database's (written with each pass by DbSink::write); the
    // numbering goes on after the last id the file used.
    void useDatabase(DbSink* db);
    bool inDatabase() const { return db_ != nullptr; }

    // The next messages numbered, for the database or for keep().
    std::vector<OutMessage> number(std::vector<std::pair<std::string, std::string>> messages);
    // In memory: appends, dropping the oldest past the bound.
    void add(std::string topic, std::string payload);
    void keep(std::vector<OutMessage> messages);
    // Up to `limit` messages after `seq`, in order, from the database and memory alike.
    std::vector<OutMessage> after(int64_t seq, size_t limit) const;
    // The broker has every message up to `seq`: they go. A removal from the database that did not go
    // through is tried again with the next call or retryRemoval(); the messages count as delivered.
    void removeThrough(int64_t seq);
    void retryRemoval();
    // Delivered messages the database still holds (its removal failed so far).
    bool removalPending() const { return removalPending_; }
    // Messages not yet delivered.
    size_t size() const;
    size_t inMemory() const { return memory_.size(); }
    // At the end: the messages in memory, for the database.
    std::vector<OutMessage> takeMemory();
    // Messages dropped at the bound so far.
    uint64_t dropped() const { return dropped_; }

private:
    size_t limit_;
    DbSink* db_ = nullptr;
    std::deque<OutMessage> memory_;
    int64_t lastSeq_ = 0;
    int64_t delivered_ = 0;  // every message through this seq has reached the broker
    bool removalPending_ = false;
    uint64_t dropped_ = 0;
};

}  // namespace rxq::watch
