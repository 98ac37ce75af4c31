#pragma once
// The watch's SQLite log: one row per reading, each pass in one transaction with its summary, WAL
// so a reader can look while it writes and a killed watch leaves every committed pass behind,
// checkpointed after each pass so the file follows its rows. The broker's waiting messages live in
// the same file, written in the pass's transaction. A pass the file does not take (a full disk, a
// lock held past the wait) is kept in memory up to a bound and written before the next one.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "watch/outbox.h"
#include "watch/reading.h"
#include "watch/sqlite_db.h"

namespace rxq::watch {

inline constexpr int kDbSchemaVersion = 2;
// How long a pass waits for another program's write lock before it is kept in memory.
inline constexpr int kDbLockWaitMs = 2000;

class DbSink {
public:
    // `backlogLimit`: readings kept in memory while the file takes none; the oldest go past it.
    explicit DbSink(size_t backlogLimit = 10000) : backlogLimit_(backlogLimit) {}
    ~DbSink();
    DbSink(const DbSink&) = delete;
    DbSink& operator=(const DbSink&) = delete;

    // Opens or creates the log; false with one line in error for a file that is not SQLite, is
    // read-only, has a newer schema or holds another program's tables. Nothing is changed in a file
    // it refuses, and a file it created is removed again.
    bool open(const std::string& path, std::string& error);
    // The passes kept from before, then this one with its summary and, when given, its messages for
    // the broker (each pass all or none). false with error set when this pass was not written: it is
    // kept (its messages are the caller's to keep). Messages of seq 0 get the next id of the file.
    bool write(const Pass& pass, const std::vector<OutMessage>* messages, std::string& error,
               const PassSummary* summary = nullptr);
    // Whether the last failed write gave up on another program's lock.
    bool lastFailureLocked() const { return lastLocked_; }
    // Whether open failed because the disk is full (else the file is not one to use).
    bool openFailedFull() const { return openFull_; }
    // Writes the passes kept from before; false while the file still takes none.
    bool flush(std::string& error);
    // Readings kept in memory, and those dropped at the bound so far.
    size_t backlogReadings() const { return backlogReadings_; }
    uint64_t droppedReadings() const { return dropped_; }
    // The highest pass number and outbox id the file has used.
    int64_t lastPass(const std::string& bus);
    int64_t lastMessageSeq();

    // Messages kept in memory written to the outbox table at the end, so the next watch sends them.
    bool storeMessages(const std::vector<OutMessage>& messages, std::string& error);
    std::vector<OutMessage> pendingAfter(int64_t seq, size_t limit);
    // false when the removal did not go through (a full disk, a lock): the caller tries again.
    bool removePendingThrough(int64_t seq);
    size_t pendingCount();
    // Waiting messages after `seq`: those not yet delivered.
    size_t pendingCountAfter(int64_t seq);

private:
    struct Kept {
        Pass pass;
        bool hasSummary = false;
        PassSummary summary;
    };
    bool writeOne(const Pass& pass, const std::vector<OutMessage>* messages, const PassSummary* summary,
                  std::string& error);
    void keep(const Pass& pass, const PassSummary* summary);
    void checkpoint();
    bool checkSchema(const std::string& path, int64_t version, std::string& error);
    bool openFile(const std::string& path, std::string& error);

    SqliteDb db_;
    std::unique_ptr<SqliteStatement> insertReading_;
    std::unique_ptr<SqliteStatement> insertMessage_;
    std::unique_ptr<SqliteStatement> insertSummary_;
    size_t pending_ = 0;
    size_t backlogLimit_;
    std::deque<Kept> backlog_;
    size_t backlogReadings_ = 0;
    uint64_t dropped_ = 0;
    bool lastLocked_ = false;
    bool openFull_ = false;
};

}  // namespace rxq::watch
