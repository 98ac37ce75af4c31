#pragma once
// Reading a database the watch wrote, from a test: its rows as text, or one number.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rxq::testsupport {

// Each row's columns joined by `separator`, NULL as "NULL"; nothing when the file cannot be read.
inline std::vector<std::string> queryRows(const std::filesystem::path& file, const std::string& sql,
                                          const std::string& separator)
{
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    struct Out {
        std::vector<std::string>& rows;
        const std::string& separator;
    } out{rows, separator};
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(
        db, sql.c_str(),
        [](void* p, int n, char** values, char**) {
            auto& o = *static_cast<Out*>(p);
            std::string row;
            for (int i = 0; i < n; ++i)
                row += (i ? o.separator : std::string()) + (values[i] ? values[i] : "NULL");
            o.rows.push_back(row);
            return 0;
        },
        &out, nullptr);
    sqlite3_close(db);
    return rows;
}

// The first column of the first row as a number; -1 when the file or the query gives none.
inline int64_t queryCount(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    int64_t n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

}  // namespace rxq::testsupport
