/*
 * Wraps an SQLite connection and its prepared statements, so that handles are released by
 * destructors and failures come back as a bool and a text. A statement is prepared by its
 * constructor, bound, stepped row by row, and reset before it is used again.
 */
#include "watch/sqlite_db.h"

#include <sqlite3.h>

namespace rxq::watch {

void SqliteDb::close()
{
    // sqlite3_close_v2 accepts a connection with statements still open and frees it once the last
    // is finalized.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

SqliteDb::~SqliteDb()
{
    if (db_)
        sqlite3_close_v2(db_);
}

bool SqliteDb::open(const std::string& path, std::string& error)
{
    // A failed open usually still leaves a handle: it supplies the message here and is released by
    // close() or the destructor.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = lastError();
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);  // a reader of the log may hold it for a moment
    return true;
}

bool SqliteDb::exec(const std::string& sql, std::string& error)
{
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = lastError();
        return false;
    }
    return true;
}

// Reads the first column of the first row. A query without rows gives nullopt, as a failed one
// does; an SQL NULL gives 0.
std::optional<int64_t> SqliteDb::queryInt(const std::string& sql, std::string& error)
{
    SqliteStatement s(*this, sql);
    if (s.valid() && s.step())
        return s.columnInt(0);
    error = lastError();
    return std::nullopt;
}

// SQLite may open a write-protected file read-only although read-write was asked for, so a
// successful open() does not settle this.
bool SqliteDb::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

int SqliteDb::lastErrorCode() const { return db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM; }

void SqliteDb::setBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

// A null handle is what sqlite3_open_v2 leaves when it cannot allocate one.
std::string SqliteDb::lastError() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

SqliteStatement::SqliteStatement(SqliteDb& db, const std::string& sql)
{
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        stmt_ = nullptr;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }

void SqliteStatement::bind(int i, const std::string& v)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so v may be gone before step().
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int i, const std::optional<double>& v)
{
    if (v)
        sqlite3_bind_double(stmt_, i, *v);
    else
        sqlite3_bind_null(stmt_, i);
}

void SqliteStatement::bind(int i, const std::optional<int>& v)
{
    if (v)
        sqlite3_bind_int64(stmt_, i, *v);
    else
        sqlite3_bind_null(stmt_, i);
}

// False means either no more rows or an error; ok_ tells the two apart.
bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    ok_ = rc == SQLITE_ROW || rc == SQLITE_DONE;
    return rc == SQLITE_ROW;
}

int64_t SqliteStatement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }

std::string SqliteStatement::columnText(int i) const
{
    const unsigned char* text = sqlite3_column_text(stmt_, i);
    // The length is asked for after the text, since fetching the text may convert the value. NULL
    // becomes an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
                : std::string();
}

void SqliteStatement::reset()
{
    // The reset comes first because SQLite refuses to bind on a statement in progress. It keeps
    // old values, so they are cleared separately and an unbound parameter is NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

}  // namespace rxq::watch
