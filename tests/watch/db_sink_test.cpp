// The SQLite log on real files: schema, version and WAL, whole passes, the broker's waiting
// messages, and the files it refuses at the start.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "watch/db_sink.h"

namespace rxq::watch {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temp folder, lets a DbSink create or open a real file there, and checks
// the outcome through a separate read-only SQLite connection, so the sink is not judged by its own
// answers. Readings and the broker's waiting messages go in through one write() call, after open()
// has succeeded. Leaving the sink's scope and opening the file again stands for a restart. An
// Outbox can be attached to an open sink, and from then on its size and sequence numbers come from
// the file. The last test runs an Outbox in memory alone.
class DbSinkTest : public ::testing::Test {
protected:
    // Process id and test name together keep parallel test processes out of each other's folders.
    // The removal comes first because a killed run may have left files under a process id that is
    // now in use again.
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("rxq-db-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A query's rows as "a|b|c" lines, read with a connection of its own.
    std::string query(const fs::path& file, const std::string& sql)
    {
        sqlite3* db = nullptr;
        // Read-only, so a check can't create a file the sink failed to make. Result codes are
        // dropped: a failed open or bad SQL gives an empty string, which then fails the comparison
        // with the expected rows.
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* p, int n, char** values, char**) {
                // SQLite takes a plain function pointer, so the lambda may capture nothing and the
                // output string travels through the void pointer.
                auto& text = *static_cast<std::string*>(p);
                // NULL is spelled out while an empty text adds nothing, which keeps the two apart:
                // "NULL||1" is a null column, an empty one, then 1.
                for (int i = 0; i < n; ++i)
                    text += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
                text += "\n";
                // Any other value would make SQLite abort the query after this row.
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }

    fs::path dir;
};

Reading reading(int index, bool failed = false)
{
    Reading r;
    r.timeMs = 1798100102125;  // 2026-12-24T08:15:02.125Z
    r.bus = "hall1";
    r.address = 0x1F;
    r.channel = 2;
    r.index = index;
    r.unitId = "281101000001A5EB";
    // Set for failed readings too, though the first test expects NULL in the kind column of the
    // failed row: the sink leaves it out there.
    r.kind = 0x28;
    r.failed = failed;
    if (!failed) {
        r.text = "(--B20--)(+21.500)℃";
        r.temperature = 21.5;
    }
    return r;
}

TEST_F(DbSinkTest, APassIsOneTransactionOfRowsInAVersionedWalFile)
{
    const fs::path file = dir / "plant.db";
    {
        DbSink db;
        std::string error;
        ASSERT_TRUE(db.open(file, error)) << error;
        ASSERT_TRUE(db.write({reading(0), reading(1, true)}, nullptr, error)) << error;
    }
    EXPECT_EQ(query(file, "PRAGMA user_version"), "2\n");
    EXPECT_EQ(query(file, "PRAGMA journal_mode"), "wal\n");
    // The query lists every index of the table, so an additional one fails the test as well as a
    // missing one.
    EXPECT_EQ(query(file, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='readings'"),
              "readings_unit_time\n");
    // Address and kind are stored as integers, so 0x1F reads back as 31 and 0x28 as 40.
    EXPECT_EQ(query(file, "SELECT time, bus, address, channel, unit_index, unit_id, kind, temperature, humidity, text, "
                          "failed FROM readings ORDER BY id"),
              "2026-12-24T08:15:02.125Z|hall1|31|2|0|281101000001A5EB|40|21.5|NULL|(--B20--)(+21.500)℃|0\n"
              "2026-12-24T08:15:02.125Z|hall1|31|2|1|281101000001A5EB|NULL|NULL|NULL||1\n");

    // Opened again, it appends.
    DbSink again;
    std::string error;
    ASSERT_TRUE(again.open(file, error)) << error;
    ASSERT_TRUE(again.write({reading(0)}, nullptr, error));
    // Two rows from the first sink and one from this one. `again` still has the file open, so the
    // row must be committed by the time write() returns for another connection to count it.
    EXPECT_EQ(query(file, "SELECT count(*) FROM readings"), "3\n");
}

TEST_F(DbSinkTest, WaitingMessagesComeBackInOrderAndOutliveTheProcess)
{
    const fs::path file = dir / "plant.db";
    std::string error;
    {
        DbSink db;
        ASSERT_TRUE(db.open(file, error)) << error;
        // All three go in with sequence 0 and come back with distinct rising numbers given by the
        // file; the paging and removal below depend on those.
        const std::vector<OutMessage> messages = {{0, "t/1", "a"}, {0, "t/2", "b"}, {0, "t/3", "c"}};
        ASSERT_TRUE(db.write({reading(0)}, &messages, error));
        EXPECT_EQ(db.pendingCount(), 3u);
        const auto first = db.pendingAfter(0, 2);
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[1].topic, "t/2");
        // Removal includes the given number: "a" goes, "b" and "c" stay.
        db.removePendingThrough(first[0].seq);
    }
    DbSink reopened;
    ASSERT_TRUE(reopened.open(file, error));
    EXPECT_EQ(reopened.pendingCount(), 2u);
    const auto rest = reopened.pendingAfter(0, 10);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].payload, "b");
    EXPECT_EQ(rest[1].payload, "c");

    Outbox outbox(10);
    // The outbox keeps working on this sink through the pointer, so the sink is declared first and
    // outlives it.
    outbox.useDatabase(&reopened);
    outbox.removeThrough(rest[1].seq);
    EXPECT_EQ(outbox.size(), 0u);
    // Emptied, the next pass's messages still come after the last one sent.
    const std::vector<OutMessage> next = {{0, "t/4", "d"}};
    ASSERT_TRUE(reopened.write({reading(0)}, &next, error));
    // Were numbers reused once the table is empty, "d" could start again at 1, and a sender asking
    // for what follows number 3 would never see it.
    ASSERT_EQ(outbox.after(rest[1].seq, 10).size(), 1u);
}

TEST_F(DbSinkTest, RefusesAFileThatIsNotSqliteOrIsReadOnly)
{
    const fs::path text = dir / "notes.db";
    std::ofstream(text) << "time,address,channel\nthis is a CSV log, not a database\n";
    // Made by the sink itself and closed again, so the file is a valid log and its mode is the one
    // reason left to refuse it.
    const fs::path readOnly = dir / "old.db";
    {
        DbSink db;
        std::string error;
        ASSERT_TRUE(db.open(readOnly, error));
    }
    ::chmod(readOnly.c_str(), 0444);
    struct Case {
        fs::path file;
        std::string error;
    } cases[] = {{text, text.string() + " is not an SQLite database"}, {readOnly, readOnly.string() + " is read-only"}};
    for (const Case& c : cases) {
        DbSink db;
        std::string error;
        EXPECT_FALSE(db.open(c.file, error));
        // Just the start is compared; the sink may add detail after it.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
    // 21 bytes of header line and 34 of the second line, newlines included.
    EXPECT_EQ(fs::file_size(text), 55u) << "left as it was";
}

TEST_F(DbSinkTest, ALogOfTheFirstSchemaIsUpgradedWithItsRowsKept)
{
    const fs::path file = dir / "old.db";
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &old), SQLITE_OK);
    // Written with plain SQLite so the old layout stays fixed whatever the sink creates today. It
    // has no pass and complete columns, holds one row and one waiting message, and carries version
    // 1.
    ASSERT_EQ(sqlite3_exec(old,
                           "CREATE TABLE readings (id INTEGER PRIMARY KEY, time TEXT NOT NULL, bus TEXT NOT NULL, "
                           "address INTEGER NOT NULL, channel INTEGER NOT NULL, unit_index INTEGER NOT NULL, unit_id TEXT "
                           "NOT NULL, kind INTEGER, temperature REAL, humidity REAL, volts REAL, milliamps REAL, inputs "
                           "INTEGER, outputs INTEGER, text TEXT NOT NULL, failed INTEGER NOT NULL);"
                           "CREATE TABLE mqtt_outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, topic TEXT NOT NULL, payload "
                           "TEXT NOT NULL);"
                           "INSERT INTO readings VALUES (1, 't', 'hall1', 1, 0, 0, 'x', 40, 21.5, NULL, NULL, NULL, "
                           "NULL, NULL, 'old', 0);"
                           "INSERT INTO mqtt_outbox (topic, payload) VALUES ('t/1', 'a');"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(old);

    DbSink db;
    std::string error;
    ASSERT_TRUE(db.open(file, error)) << error;
    Reading r = reading(0);
    r.pass = 3;
    r.complete = false;
    ASSERT_TRUE(db.write({r}, nullptr, error)) << error;
    EXPECT_EQ(query(file, "PRAGMA user_version"), "2\n");
    // The old row never had a pass number, so it shows NULL, and it counts as complete. The new
    // row shows the values set above, 3 and 0.
    EXPECT_EQ(query(file, "SELECT text, pass, complete FROM readings ORDER BY id"),
              "old|NULL|1\n(--B20--)(+21.500)℃|3|0\n");
    Outbox outbox(10);
    outbox.useDatabase(&db);
    EXPECT_EQ(outbox.size(), 1u) << "what waited for the broker still does";
    // The waiting "t/1" holds id 1, so the next message is numbered 2.
    EXPECT_EQ(outbox.number({{"t/2", "b"}})[0].seq, 2) << "the ids go on after the file's";
}

TEST(Outbox, AtTheBoundTheOldestGoAndAreCounted)
{
    Outbox box(3);
    // Five into a box of three: "1" and "2" are pushed out, which gives the dropped count of 2.
    for (const char* p : {"1", "2", "3", "4", "5"})
        box.add("t", p);
    EXPECT_EQ(box.size(), 3u);
    EXPECT_EQ(box.dropped(), 2u);
    const auto all = box.after(0, 10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].payload, "3");
    // The start is exclusive and the limit is 1, so asking after "3" yields "4" alone although "5"
    // waits too.
    const auto later = box.after(all[0].seq, 1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].payload, "4");
    box.removeThrough(all[1].seq);
    ASSERT_EQ(box.after(0, 10).size(), 1u);
    EXPECT_EQ(box.after(0, 10)[0].payload, "5");
}

}  // namespace
}  // namespace rxq::watch
