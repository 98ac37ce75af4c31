#pragma once
// A thin RAII hold on SQLite: the connection and prepared statements, errors as text.
#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace rxq::watch {

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens (creating) the file for reading and writing; false with error set otherwise.
    bool open(const std::string& path, std::string& error);
    // Closes the connection (statements of it must be gone); open() may follow.
    void close();
    // Runs statements without results; false with error set.
    bool exec(const std::string& sql, std::string& error);
    // The first column of the first row of a query, as an integer; nullopt on error or no row.
    std::optional<int64_t> queryInt(const std::string& sql, std::string& error);
    bool readOnly() const;
    std::string lastError() const;
    int lastErrorCode() const;
    // How long a statement waits for another connection's lock.
    void setBusyTimeout(int ms);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDb& db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    // Parameters count from 1, as in SQL.
    void bind(int i, int64_t v);
    void bind(int i, const std::string& v);
    void bind(int i, const std::optional<double>& v);
    void bind(int i, const std::optional<int>& v);
    // true while there is a row; false at the end or on error (ok() tells).
    bool step();
    bool ok() const { return ok_; }
    int64_t columnInt(int i) const;
    std::string columnText(int i) const;
    void reset();

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = true;
};

}  // namespace rxq::watch
