// The SQLite log under the faults of a plant's machine: a full disk (a small tmpfs of the test's
// own), another program's write lock, another program's database, and a WAL that must not grow.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/sqlite_query.h"
#include "watch/db_sink.h"
#include "watch/small_disk.h"

namespace rxq::watch {
namespace {

namespace fs = std::filesystem;

// Each test puts a DbSink, and in two of them an Outbox that keeps its messages in the same
// database, into a fault, and then looks at the file through a separate read-only connection. A
// write that fails returns false and leaves its pass in the sink's backlog, and a later write or
// flush stores what is held. Tests of a full disk use the SmallDiskDb fixture, which fills and
// releases a mounted disk; the others use DbFaults on an ordinary directory.
fs::path testDir()
{
    return fs::temp_directory_path() /
           ("rxq-dbf-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// A file or query that cannot be read gives -1, so a check for 0 rows does not pass by accident.
int64_t count(const fs::path& file, const std::string& sql) { return testsupport::queryCount(file, sql); }

std::string bytesOf(const fs::path& file)
{
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A pass of `n` readings, each with a text long enough to need pages of its own.
Pass pass(int64_t number, int n = 20)
{
    Pass p;
    for (int i = 0; i < n; ++i) {
        Reading r;
        r.timeMs = 1798100102125 + number * 1000;
        r.bus = "hall1";
        r.address = 0x01;
        r.index = i;
        r.unitId = "281101000001A5EB";
        r.kind = 0x28;
        r.text = std::string(200, 'a' + static_cast<char>(i % 26));
        r.temperature = 21.5;
        r.pass = number;
        p.push_back(r);
    }
    return p;
}

// Gives each test an empty 1 MiB disk, and skips the test when it cannot be mounted. GoogleTest
// runs TearDown after a skip in SetUp too, so dir is set before the mount is tried. The unmount
// comes before the removal of the directory, which is the mount point; a sink local to the test
// body is already closed by then.
class SmallDiskDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testDir();
        if (const std::string why = disk.mount(dir, 1024 * 1024); !why.empty())
            GTEST_SKIP() << why;
        file = dir / "plant.db";
    }
    void TearDown() override
    {
        disk.unmount();
        if (!dir.empty())
            fs::remove_all(dir);
    }
    testdisk::SmallDisk disk;
    fs::path dir;
    fs::path file;
};

TEST_F(SmallDiskDb, AFullDiskKeepsThePassesInMemoryAndWritesThemWhenItTakesThemAgain)
{
    // The bound counts readings, not passes: the 60 held below stay well under 1000, so nothing
    // may be dropped.
    DbSink db(1000);
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    ASSERT_TRUE(db.write(pass(1), nullptr, error)) << error;
    disk.fill();
    for (int64_t n = 2; n <= 4; ++n)
        EXPECT_FALSE(db.write(pass(n), nullptr, error)) << "pass " << n;
    EXPECT_NE(error.find("full"), std::string::npos) << error;
    EXPECT_EQ(db.backlogReadings(), 60u);
    disk.release();
    // One successful write stores the three held passes along with its own: 5 passes of 20
    // readings make the 100 rows counted below.
    ASSERT_TRUE(db.write(pass(5), nullptr, error)) << error;
    EXPECT_EQ(db.backlogReadings(), 0u);
    EXPECT_EQ(db.droppedReadings(), 0u);
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings"), 100);
    EXPECT_EQ(count(file, "SELECT count(DISTINCT pass) FROM readings"), 5);
}

// The room a plant's passes need once written: the file's growth on a disk with room to spare.
uintmax_t roomOf(const fs::path& file, int64_t passes, int n)
{
    fs::remove(file);
    DbSink db;
    std::string error;
    EXPECT_TRUE(db.open(file, error)) << error;
    // Taken after open, so the pages of the empty tables are not counted as room for rows.
    const uintmax_t before = fs::file_size(file);
    for (int64_t p = 1; p <= passes; ++p)
        EXPECT_TRUE(db.write(pass(p, n), nullptr, error)) << error;
    // This sees only the main file, not the -wal beside it. It is a fair measure because the sink
    // empties the WAL into the file after each pass.
    return fs::file_size(file) - before;
}

TEST_F(SmallDiskDb, HeldPassesNeedOnlyTheRoomOfTheirRowsOnceTheDiskTakesThemAgain)
{
    // 20 held passes of 57 readings: each written alone would leave a WAL of its own pages.
    const fs::path roomy = testDir().string() + ".room.db";
    // The measuring file lies beside the mount point, not on the small disk, so it neither uses up
    // that disk nor is limited by it.
    const uintmax_t rows = roomOf(roomy, 21, 57);
    fs::remove(roomy);
    DbSink db(100000);
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    ASSERT_TRUE(db.write(pass(1, 57), nullptr, error)) << error;
    disk.fill();
    for (int64_t n = 2; n <= 21; ++n)
        ASSERT_FALSE(db.write(pass(n, 57), nullptr, error)) << "pass " << n;
    // The measured room covers 21 passes although only 20 are still to be written; the further 64
    // KiB is slack for what a commit needs besides its rows.
    disk.release(rows + 64 * 1024);
    EXPECT_TRUE(db.flush(error)) << error << " (the rows need " << rows << " bytes)";
    EXPECT_EQ(db.backlogReadings(), 0u);
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings"), 21 * 57);
}

TEST_F(SmallDiskDb, PastTheBoundOfMemoryTheOldestReadingsAreDroppedAndCounted)
{
    // Three passes of 20 bring 60 readings against a bound of 30. Dropping goes by reading, not by
    // whole pass: all 20 of pass 1 and the first 10 of pass 2 go.
    DbSink db(30);
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    disk.fill();
    for (int64_t n = 1; n <= 3; ++n)
        EXPECT_FALSE(db.write(pass(n), nullptr, error));
    EXPECT_EQ(db.backlogReadings(), 30u);
    EXPECT_EQ(db.droppedReadings(), 30u);
    disk.release();
    ASSERT_TRUE(db.flush(error)) << error;
    // The newest kept: half of pass 2 and all of pass 3.
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings WHERE pass = 2"), 10);
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings WHERE pass = 3"), 20);
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings"), 30);
}

TEST_F(SmallDiskDb, DeliveredMessagesWhoseRemovalFailsAreNotSaidToWaitAndGoLater)
{
    DbSink db;
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    Outbox outbox(100);
    outbox.useDatabase(&db);
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < 31; ++i)
        texts.emplace_back("t/" + std::to_string(i), std::string(300, 'p'));
    const auto messages = outbox.number(texts);
    // The messages are stored in the same call as the pass, before the disk is filled, so that
    // there are rows whose removal can fail.
    ASSERT_TRUE(db.write(pass(1, 1), &messages, error)) << error;
    disk.fill();
    // Removal goes by sequence number up to and including the one given, so the last message's
    // number covers all 31.
    outbox.removeThrough(messages.back().seq);  // the broker has all 31
    EXPECT_TRUE(outbox.removalPending()) << "the disk is full: the removal cannot go through yet";
    EXPECT_EQ(outbox.size(), 0u) << "none of them waits for the broker";
    disk.release();
    outbox.retryRemoval();
    EXPECT_FALSE(outbox.removalPending());
    EXPECT_EQ(count(file, "SELECT count(*) FROM mqtt_outbox"), 0) << "the next watch sends none of them again";
}

// Needs no mount, so these tests also run where the small disk has to be skipped. SetUp clears the
// directory first, because an earlier run with the same process id could have left files in it.
class DbFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testDir();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(DbFaults, AWriteLockOfAnotherProgramIsWaitedForABoundedTimeAndThePassKept)
{
    const fs::path file = dir / "plant.db";
    DbSink db;
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    Outbox outbox(100);
    outbox.useDatabase(&db);
    const auto messages = outbox.number({{"t/1", "a"}});
    ASSERT_TRUE(db.write(pass(1, 2), &messages, error)) << error;

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first write,
    // and the sink's write would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(db.write(pass(2, 2), nullptr, error));
    EXPECT_TRUE(db.lastFailureLocked()) << error;
    EXPECT_EQ(db.backlogReadings(), 2u);
    // The broker's side does not wait for the lock between bus exchanges: the removal is retried.
    outbox.removeThrough(messages[0].seq);
    EXPECT_TRUE(outbox.removalPending());
    EXPECT_EQ(outbox.size(), 0u);
    // The lock must be gone before the next write, which then stores the held pass 2 with pass 3:
    // 2 + 2 + 2 readings give the 6 rows below.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_TRUE(db.write(pass(3, 2), nullptr, error)) << error;
    outbox.retryRemoval();
    EXPECT_FALSE(outbox.removalPending());
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings"), 6);
    EXPECT_EQ(count(file, "SELECT count(*) FROM mqtt_outbox"), 0);
}

TEST_F(DbFaults, AnotherProgramsDatabaseIsRefusedAndLeftAsItWas)
{
    // One case for each sign of a foreign file: a table of another name, a readings table with
    // other columns, and a user_version already set.
    struct Case {
        const char* name;
        const char* sql;
    } cases[] = {
        {"orders.db", "CREATE TABLE orders (id INTEGER PRIMARY KEY, what TEXT); INSERT INTO orders (what) VALUES ('x');"},
        {"readings.db", "CREATE TABLE readings (sensor TEXT, value REAL); INSERT INTO readings VALUES ('a', 1.5);"},
        {"versioned.db", "CREATE TABLE log (line TEXT); PRAGMA user_version = 1;"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // Taken after the other connection has closed, so the file is complete. Comparing bytes
        // also catches a mere switch to WAL mode, which changes the database header without
        // touching a row.
        const std::string before = bytesOf(file);

        DbSink db;
        std::string error;
        EXPECT_FALSE(db.open(file, error)) << c.name;
        EXPECT_NE(error.find("is another program's database"), std::string::npos) << error;
        EXPECT_EQ(bytesOf(file), before) << c.name << " was changed";
        EXPECT_FALSE(fs::exists(file.string() + "-wal")) << c.name;
    }
}

TEST_F(DbFaults, TheWalIsEmptiedAfterEachPassSoTheFileFollowsItsRows)
{
    const fs::path file = dir / "plant.db";
    DbSink db;
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    for (int64_t n = 1; n <= 50; ++n) {
        ASSERT_TRUE(db.write(pass(n), nullptr, error)) << error;
        // Checked while the sink is open, since SQLite normally deletes the WAL when the last
        // connection closes. An ordinary checkpoint leaves the WAL at its size for reuse; a length
        // of 0 takes one that truncates.
        ASSERT_EQ(fs::file_size(file.string() + "-wal"), 0u) << "after pass " << n;
    }
    EXPECT_EQ(count(file, "SELECT count(*) FROM readings"), 1000);
}

}  // namespace
}  // namespace rxq::watch
