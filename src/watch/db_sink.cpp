/*
 * Stores passes of readings, the messages handed in with them and per-module summaries in one
 * SQLite database, a pass per transaction. open must succeed first: it examines the file before
 * altering it, brings the schema up to date and prepares the inserts that writeOne reuses. write
 * first retries the passes held in backlog_, then stores the new one, and holds it too on failure,
 * so passes go in by the order they came. Outbox messages are read and deleted by id, with
 * pending_ caching how many remain.
 */
#include "watch/db_sink.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace rxq::watch {
namespace {

// The outbox's ids never come back once used: the broker side sends everything after the last
// id it had, even when the outbox was empty in between.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS readings (
    id INTEGER PRIMARY KEY,
    time TEXT NOT NULL,
    bus TEXT NOT NULL,
    address INTEGER NOT NULL,
    channel INTEGER NOT NULL,
    unit_index INTEGER NOT NULL,
    unit_id TEXT NOT NULL,
    kind INTEGER,
    temperature REAL,
    humidity REAL,
    volts REAL,
    milliamps REAL,
    inputs INTEGER,
    outputs INTEGER,
    text TEXT NOT NULL,
    failed INTEGER NOT NULL,
    pass INTEGER,
    complete INTEGER NOT NULL DEFAULT 1,
    raw TEXT);
CREATE INDEX IF NOT EXISTS readings_unit_time ON readings (unit_id, time);
CREATE TABLE IF NOT EXISTS mqtt_outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    topic TEXT NOT NULL,
    payload TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS pass_summaries (
    id INTEGER PRIMARY KEY,
    time TEXT NOT NULL,
    bus TEXT NOT NULL,
    pass INTEGER NOT NULL,
    complete INTEGER NOT NULL,
    address INTEGER NOT NULL,
    channel INTEGER NOT NULL,
    readings INTEGER NOT NULL,
    failed INTEGER NOT NULL,
    malformed INTEGER NOT NULL);
)";

// What schema 1 lacks.
const char* const kFromVersion1 = R"(
ALTER TABLE readings ADD COLUMN pass INTEGER;
ALTER TABLE readings ADD COLUMN complete INTEGER NOT NULL DEFAULT 1;
ALTER TABLE readings ADD COLUMN raw TEXT;
)";

}  // namespace

DbSink::~DbSink() = default;

// Decides whether the file may be used, without changing it. Version 0 is SQLite's default, so it
// passes only with no tables: a file at version 0 with a table "notes" is refused, and so is a
// version 1 file that lacks mqtt_outbox.
bool DbSink::checkSchema(const std::string& path, int64_t version, std::string& error)
{
    std::vector<std::string> tables;
    // SQLite's internal tables are left out of the list; sqlite_sequence, for one, comes with the
    // AUTOINCREMENT outbox.
    SqliteStatement s(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (s.step())
        tables.push_back(s.columnText(0));
    // step() returns false both at the end of the rows and on an error, and ok() tells the two
    // apart.
    if (!s.ok()) {
        error = path + " is not an SQLite database (" + db_.lastError() + ")";
        return false;
    }
    auto has = [&](const char* name) { return std::find(tables.begin(), tables.end(), name) != tables.end(); };
    // A file of ours has its version and its two tables; a new one has nothing at all.
    const bool ours = version == 0 ? tables.empty() : has("readings") && has("mqtt_outbox");
    if (!ours) {
        std::string names;
        for (const std::string& t : tables)
            names += (names.empty() ? "" : ", ") + t;
        error = path + " is another program's database (tables: " + (names.empty() ? "none" : names) +
                "); it is left as it was";
        return false;
    }
    return true;
}

bool DbSink::open(const std::string& path, std::string& error)
{
    // Asked before openFile, because SQLite creates a missing file. Only a file absent at this
    // point is removed after a failure.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const bool ok = openFile(path, error);
    // Read before close() below, while the connection still has the error of the failed open.
    openFull_ = !ok && db_.lastErrorCode() == SQLITE_FULL;
    if (!ok && !existed) {
        // Nothing of ours stays behind: a 0-byte file would be taken for a database next time.
        db_.close();
        // In WAL mode a database has companion files beside it, so those go along with the main
        // one.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((path + suffix).c_str());
    }
    return ok;
}

bool DbSink::openFile(const std::string& path, std::string& error)
{
    // SQLite would open a read-only file read-only without a word; say so at the start instead.
    // No write bit counts too, so a file marked read-only stays so for root.
    struct stat st {};
    // When there is no file yet, stat fails and the check is passed over, which lets a new one be
    // created.
    if (::stat(path.c_str(), &st) == 0 &&
        (::access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        error = path + " is read-only";
        return false;
    }
    std::string why;
    if (!db_.open(path, why)) {
        error = "cannot open " + path + ": " + why;
        return false;
    }
    db_.setBusyTimeout(kDbLockWaitMs);
    // SQLite does not read the file when it opens it, so this first query is where a file of
    // another format shows up.
    const auto version = db_.queryInt("PRAGMA user_version", why);
    if (!version) {
        error = path + " is not an SQLite database (" + why + ")";
        return false;
    }
    if (*version > kDbSchemaVersion) {
        error = path + " was written by a newer rxqctl (schema " + std::to_string(*version) + ")";
        return false;
    }
    // Looked at before anything is changed, the journal mode included.
    if (!checkSchema(path, *version, error))
        return false;
    if (db_.readOnly()) {
        error = path + " is read-only";
        return false;
    }
    // A version 1 file gets its new columns here; in it, kSchema then skips the existing tables
    // and adds what is missing. A new file gets the columns from kSchema directly.
    const std::string upgrade = *version == 1 ? kFromVersion1 : "";
    // The journal mode is set in a call of its own since SQLite cannot switch to WAL inside a
    // transaction. The upgrade, the tables and the version number are committed together, so a
    // file never carries the new version without its columns.
    if (!db_.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", why) ||
        !db_.exec(std::string("BEGIN IMMEDIATE;") + upgrade + kSchema + "PRAGMA user_version=" +
                      std::to_string(kDbSchemaVersion) + "; COMMIT;",
                  why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    // Prepared last, because the tables and columns they name must exist by then.
    insertReading_ = std::make_unique<SqliteStatement>(
        db_, "INSERT INTO readings (time, bus, address, channel, unit_index, unit_id, kind, temperature, humidity, "
             "volts, milliamps, inputs, outputs, text, failed, pass, complete, raw) "
             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insertMessage_ = std::make_unique<SqliteStatement>(db_, "INSERT INTO mqtt_outbox (id, topic, payload) VALUES (?,?,?)");
    insertSummary_ = std::make_unique<SqliteStatement>(
        db_, "INSERT INTO pass_summaries (time, bus, pass, complete, address, channel, readings, failed, malformed) "
             "VALUES (?,?,?,?,?,?,?,?,?)");
    // Messages an earlier run left in the outbox count as pending from the start.
    pending_ = static_cast<size_t>(db_.queryInt("SELECT count(*) FROM mqtt_outbox", why).value_or(0));
    return true;
}

// Writes one pass as a single transaction; messages and summary may each be null. On failure
// nothing of it remains in the database and lastLocked_ tells whether a lock was the cause.
bool DbSink::writeOne(const Pass& pass, const std::vector<OutMessage>* messages, const PassSummary* summary,
                      std::string& error)
{
    // IMMEDIATE takes the write lock at once, so another writer is met here, before any row is
    // inserted, and not halfway through the pass.
    if (!db_.exec("BEGIN IMMEDIATE", error)) {
        lastLocked_ = db_.lastErrorCode() == SQLITE_BUSY || db_.lastErrorCode() == SQLITE_LOCKED;
        return false;
    }
    bool ok = true;
    for (const Reading& r : pass) {
        SqliteStatement& s = *insertReading_;
        s.reset();
        s.bind(1, isoUtcTime(r.timeMs));
        s.bind(2, r.bus);
        s.bind(3, int64_t{r.address});
        s.bind(4, int64_t{r.channel});
        s.bind(5, int64_t{r.index});
        s.bind(6, r.unitId);
        // A reading without an answer has no kind and a pass number of 0 means none; both are
        // stored as NULL, which queries can tell from a real value.
        s.bind(7, noAnswer(r) ? std::optional<int>() : std::optional<int>(r.kind));
        s.bind(8, r.temperature);
        s.bind(9, r.humidity);
        s.bind(10, r.volts);
        s.bind(11, r.milliamps);
        s.bind(12, r.inputs);
        s.bind(13, r.outputs);
        s.bind(14, r.text);
        s.bind(15, int64_t{r.failed ? 1 : 0});
        s.bind(16, r.pass > 0 ? std::optional<int>(static_cast<int>(r.pass)) : std::optional<int>());
        s.bind(17, int64_t{r.complete ? 1 : 0});
        if (!r.raw.empty())
            s.bind(18, r.raw);
        s.step();
        ok = ok && s.ok();
    }
    for (size_t i = 0; ok && messages && i < messages->size(); ++i) {
        const OutMessage& m = (*messages)[i];
        SqliteStatement& s = *insertMessage_;
        s.reset();
        // A positive seq becomes the row's id, so the outbox order follows the numbers the
        // messages already carry.
        if (m.seq > 0)
            s.bind(1, m.seq);
        s.bind(2, m.topic);
        s.bind(3, m.payload);
        s.step();
        ok = ok && s.ok();
    }
    for (size_t i = 0; ok && summary && i < summary->modules.size(); ++i) {
        const ModuleSummary& m = summary->modules[i];
        SqliteStatement& s = *insertSummary_;
        s.reset();
        s.bind(1, isoUtcTime(summary->timeMs));
        s.bind(2, summary->bus);
        s.bind(3, summary->number);
        s.bind(4, int64_t{summary->complete ? 1 : 0});
        s.bind(5, int64_t{m.address});
        s.bind(6, int64_t{m.channel});
        s.bind(7, int64_t{m.readings});
        s.bind(8, int64_t{m.failed});
        s.bind(9, int64_t{m.malformed});
        s.step();
        ok = ok && s.ok();
    }
    if (!ok || !db_.exec("COMMIT", error)) {
        if (!ok)
            error = db_.lastError();
        // The error text and code are taken before the ROLLBACK, which would replace them on the
        // connection.
        lastLocked_ = db_.lastErrorCode() == SQLITE_BUSY || db_.lastErrorCode() == SQLITE_LOCKED;
        std::string ignored;
        db_.exec("ROLLBACK", ignored);
        return false;
    }
    // Counted only after the commit, so a rolled-back batch does not raise the number.
    if (messages)
        pending_ += messages->size();
    return true;
}

// Queues a pass for a later flush and trims the oldest readings to the limit. With a limit of 100,
// 90 held and 20 new, 10 readings are erased from the front pass and added to dropped_. A pass
// keeps its summary until its last reading is erased.
void DbSink::keep(const Pass& pass, const PassSummary* summary)
{
    backlog_.push_back({pass, summary != nullptr, summary ? *summary : PassSummary{}});
    backlogReadings_ += pass.size();
    while (backlogReadings_ > backlogLimit_ && !backlog_.empty()) {
        Pass& oldest = backlog_.front().pass;
        // At most the front pass is emptied per round; the loop takes any further excess from the
        // next one.
        const size_t excess = std::min(backlogReadings_ - backlogLimit_, oldest.size());
        oldest.erase(oldest.begin(), oldest.begin() + static_cast<std::ptrdiff_t>(excess));
        backlogReadings_ -= excess;
        dropped_ += excess;
        if (oldest.empty())
            backlog_.pop_front();
    }
}

void DbSink::checkpoint()
{
    // The WAL emptied into the file, so a small disk is not filled by it. A reader in the way only
    // makes it wait for the next pass.
    db_.setBusyTimeout(0);
    // The result is ignored because rows that stay in the WAL are still part of the database. The
    // lock wait has to be restored below, as the next write depends on it.
    std::string ignored;
    db_.exec("PRAGMA wal_checkpoint(TRUNCATE)", ignored);
    db_.setBusyTimeout(kDbLockWaitMs);
}

// Writes the held passes oldest first and stops at the first failure, which leaves that pass at
// the front for the next try. Held passes are written without messages, since keep() does not
// store any.
bool DbSink::flush(std::string& error)
{
    // Each held pass is checkpointed before the next, so the room that comes back only has to hold
    // the rows themselves, not a WAL of every held pass.
    while (!backlog_.empty()) {
        const Kept& k = backlog_.front();
        if (!writeOne(k.pass, nullptr, k.hasSummary ? &k.summary : nullptr, error)) {
            checkpoint();  // what a rolled-back pass left in the WAL is given back
            return false;
        }
        // k refers to the front element, so its size has to be used before the pop.
        backlogReadings_ -= k.pass.size();
        backlog_.pop_front();
        checkpoint();
    }
    return true;
}

// While older passes cannot be written the new one is not attempted but queued behind them. False
// means that this call's messages were not stored either, and the caller still has them.
bool DbSink::write(const Pass& pass, const std::vector<OutMessage>* messages, std::string& error,
                   const PassSummary* summary)
{
    lastLocked_ = false;
    if (!flush(error)) {
        keep(pass, summary);
        return false;
    }
    const bool ok = writeOne(pass, messages, summary, error);
    if (!ok)
        keep(pass, summary);
    checkpoint();
    return ok;
}

// The highest pass number summarised for the bus, or 0 for a bus without any, so numbering can go
// on after a restart.
int64_t DbSink::lastPass(const std::string& bus)
{
    SqliteStatement s(db_, "SELECT coalesce(max(pass), 0) FROM pass_summaries WHERE bus = ?");
    s.bind(1, bus);
    return s.step() ? s.columnInt(0) : 0;
}

// The highest outbox id ever used. The table alone is not enough: once messages up to 40 are sent
// and deleted, max(id) gives 0 while sqlite_sequence still holds 40.
int64_t DbSink::lastMessageSeq()
{
    std::string ignored;
    return std::max(db_.queryInt("SELECT coalesce(max(id), 0) FROM mqtt_outbox", ignored).value_or(0),
                    db_.queryInt("SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'mqtt_outbox'), 0)", ignored)
                        .value_or(0));
}

// Messages alone, with no readings; a failure is returned to the caller and nothing goes to the
// backlog.
bool DbSink::storeMessages(const std::vector<OutMessage>& messages, std::string& error)
{
    return writeOne({}, &messages, nullptr, error);
}

// Returns up to `limit` messages in id order, so a caller can fetch the next batch by passing the
// last id it received.
std::vector<OutMessage> DbSink::pendingAfter(int64_t seq, size_t limit)
{
    SqliteStatement s(db_, "SELECT id, topic, payload FROM mqtt_outbox WHERE id > ? ORDER BY id LIMIT ?");
    s.bind(1, seq);
    s.bind(2, static_cast<int64_t>(limit));
    std::vector<OutMessage> out;
    while (s.step())
        out.push_back({s.columnInt(0), s.columnText(1), s.columnText(2)});
    return out;
}

bool DbSink::removePendingThrough(int64_t seq)
{
    // Between the bus exchanges: another program's lock is not waited for, the removal is tried again.
    db_.setBusyTimeout(0);
    SqliteStatement s(db_, "DELETE FROM mqtt_outbox WHERE id <= ?");
    s.bind(1, seq);
    s.step();
    // valid() is asked as well because the statement may not have been prepared at all.
    const bool ok = s.valid() && s.ok();
    db_.setBusyTimeout(kDbLockWaitMs);
    std::string ignored;
    // Counted anew, not subtracted, so the number fits the table whether or not the delete went
    // through.
    pending_ = static_cast<size_t>(db_.queryInt("SELECT count(*) FROM mqtt_outbox", ignored).value_or(0));
    return ok;
}

// Answers from the cached count without a query, while pendingCountAfter asks the database each
// time.
size_t DbSink::pendingCount() { return pending_; }

size_t DbSink::pendingCountAfter(int64_t seq)
{
    SqliteStatement s(db_, "SELECT count(*) FROM mqtt_outbox WHERE id > ?");
    s.bind(1, seq);
    return s.step() ? static_cast<size_t>(s.columnInt(0)) : 0;
}

}  // namespace rxq::watch
