#pragma once
// The watch's SQLite log: one row per reading, each pass in one transaction, WAL so a reader can
// look while it writes and a killed watch leaves every committed pass behind. The broker's
// waiting messages live in the same file, written in the pass's transaction.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "watch/outbox.h"
#include "watch/reading.h"
#include "watch/sqlite_db.h"

namespace rxq::watch {

inline constexpr int kDbSchemaVersion = 1;

class DbSink {
public:
    DbSink() = default;
    ~DbSink();
    DbSink(const DbSink&) = delete;
    DbSink& operator=(const DbSink&) = delete;

    // Opens or creates the log; false with one line in error for a file that is not SQLite, is
    // read-only, or has a newer schema.
    bool open(const std::string& path, std::string& error);
    // The pass's readings and, when `messages` is given, its messages for the broker: all or none.
    bool write(const Pass& pass, const std::vector<std::pair<std::string, std::string>>* messages, std::string& error);

    std::vector<OutMessage> pendingAfter(int64_t seq, size_t limit);
    void removePendingThrough(int64_t seq);
    size_t pendingCount();

private:
    SqliteDb db_;
    std::unique_ptr<SqliteStatement> insertReading_;
    std::unique_ptr<SqliteStatement> insertMessage_;
    size_t pending_ = 0;
};

}  // namespace rxq::watch
