// rxqctl watch into SQLite against rxqsim: a watch killed mid-run leaves a database that opens
// cleanly with every pass it committed, whole.
#include <sqlite3.h>

#include "watch_rig.h"

namespace rxq::watchtest {
namespace {

using WatchDb = WatchRig;

int64_t count(const fs::path& file, const std::string& sql)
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

TEST_F(WatchDb, KilledMidRunTheDatabaseHoldsEveryCommittedPassWhole)
{
    const fs::path file = dir / "plant.db";
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.1", "--db", file.string()}));
    ASSERT_TRUE(waitFor([&] { return count(file, "SELECT count(*) FROM readings") >= 18; }, std::chrono::seconds(60)));
    watch.signal(SIGKILL);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(10)), -1);

    EXPECT_EQ(count(file, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
    const int64_t rows = count(file, "SELECT count(*) FROM readings");
    EXPECT_GE(rows, 18);
    EXPECT_EQ(rows % 6, 0) << "module 01 has four units on channel 0, module 12 two";
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings WHERE failed = 0 AND temperature IS NOT NULL"), rows);
    EXPECT_EQ(count(file, "SELECT count(DISTINCT unit_id) FROM readings"), 6);
}

}  // namespace
}  // namespace rxq::watchtest
