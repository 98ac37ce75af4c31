#include "watch/db_sink.h"

#include <sys/stat.h>
#include <unistd.h>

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
    failed INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS readings_unit_time ON readings (unit_id, time);
CREATE TABLE IF NOT EXISTS mqtt_outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    topic TEXT NOT NULL,
    payload TEXT NOT NULL);
)";

}  // namespace

DbSink::~DbSink() = default;

bool DbSink::open(const std::string& path, std::string& error)
{
    // SQLite would open a read-only file read-only without a word; say so at the start instead.
    // No write bit counts too, so a file marked read-only stays so for root.
    struct stat st {};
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
    const auto version = db_.queryInt("PRAGMA user_version", why);
    if (!version) {
        error = path + " is not an SQLite database (" + why + ")";
        return false;
    }
    if (*version > kDbSchemaVersion) {
        error = path + " was written by a newer rxqctl (schema " + std::to_string(*version) + ")";
        return false;
    }
    if (db_.readOnly()) {
        error = path + " is read-only";
        return false;
    }
    if (!db_.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", why) ||
        !db_.exec(std::string("BEGIN IMMEDIATE;") + kSchema + "PRAGMA user_version=" + std::to_string(kDbSchemaVersion) +
                      "; COMMIT;",
                  why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    insertReading_ = std::make_unique<SqliteStatement>(
        db_, "INSERT INTO readings (time, bus, address, channel, unit_index, unit_id, kind, temperature, humidity, "
             "volts, milliamps, inputs, outputs, text, failed) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insertMessage_ = std::make_unique<SqliteStatement>(db_, "INSERT INTO mqtt_outbox (topic, payload) VALUES (?,?)");
    pending_ = static_cast<size_t>(db_.queryInt("SELECT count(*) FROM mqtt_outbox", why).value_or(0));
    return true;
}

bool DbSink::write(const Pass& pass, const std::vector<std::pair<std::string, std::string>>* messages, std::string& error)
{
    if (!db_.exec("BEGIN IMMEDIATE", error))
        return false;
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
        s.bind(7, r.failed ? std::optional<int>() : std::optional<int>(r.kind));
        s.bind(8, r.temperature);
        s.bind(9, r.humidity);
        s.bind(10, r.volts);
        s.bind(11, r.milliamps);
        s.bind(12, r.inputs);
        s.bind(13, r.outputs);
        s.bind(14, r.text);
        s.bind(15, int64_t{r.failed ? 1 : 0});
        s.step();
        ok = ok && s.ok();
    }
    for (size_t i = 0; messages && i < messages->size(); ++i) {
        SqliteStatement& s = *insertMessage_;
        s.reset();
        s.bind(1, (*messages)[i].first);
        s.bind(2, (*messages)[i].second);
        s.step();
        ok = ok && s.ok();
    }
    if (!ok) {
        error = db_.lastError();
        std::string ignored;
        db_.exec("ROLLBACK", ignored);
        return false;
    }
    if (!db_.exec("COMMIT", error))
        return false;
    if (messages)
        pending_ += messages->size();
    return true;
}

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

void DbSink::removePendingThrough(int64_t seq)
{
    SqliteStatement s(db_, "DELETE FROM mqtt_outbox WHERE id <= ?");
    s.bind(1, seq);
    s.step();
    std::string ignored;
    pending_ = static_cast<size_t>(db_.queryInt("SELECT count(*) FROM mqtt_outbox", ignored).value_or(0));
}

size_t DbSink::pendingCount() { return pending_; }

}  // namespace rxq::watch
