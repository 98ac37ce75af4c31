// rxqctl watch into SQLite against rxqsim: a watch killed mid-run leaves a database that opens
// cleanly with every pass it committed, whole.
#include <sqlite3.h>

#include "support/sqlite_query.h"
#include "watch_rig.h"

namespace rxq::watchtest {
namespace {

using WatchDb = WatchRig;

int64_t count(const fs::path& file, const std::string& sql) { return testsupport::queryCount(file, sql); }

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
