// rxqctl watch against rxqsim with the CSV sink: several modules, one falling silent, the end on
// SIGTERM, and the bad command lines that stop it at the start.
#include <algorithm>

#include "watch/small_disk.h"
#include "watch_rig.h"

namespace rxq::watchtest {
namespace {

using WatchCsv = WatchRig;

// Runs watches that log to a CSV file and judges them by the file, the error output and the exit
// status. The first two tests poll the log or the errors until a state is seen, then silence a
// module or fill the disk and poll again, so each step follows from what was observed and not from
// a fixed delay. They end the watch with SIGTERM and check that the rows are whole. The last test
// goes through command lines that must be refused, each with its own status and message.
TEST_F(WatchCsv, ASilentModuleFailsItsReadingsAndTheWatchGoesOnUntilSigterm)
{
    const fs::path csv = dir / "watch.csv";
    // Must equal the program's own header: a log with other columns is refused, as the last test
    // shows.
    const std::string header =
        "time,address,channel,index,id,kind,text,temperature,humidity,volts,milliamps,inputs,outputs,failed,raw,pass,complete";
    // The temporary stream closes at the end of the statement, so the header is on disk before the
    // watch starts.
    std::ofstream(csv) << header << "\n";  // appended to, not started anew
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.3", "--csv", csv}), errors);
    // Finds module 12 on channel 0 by the neighbouring address and channel columns, then looks for
    // the given text in the same row.
    auto rowsOf12 = [&](const std::string& what) {
        const auto lines = linesOf(fileText(csv));
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(",12,0,") != std::string::npos && l.find(what) != std::string::npos;
        });
    };
    // Good rows come first, so that the failures below can only follow from the silencing.
    ASSERT_TRUE(waitFor([&] { return rowsOf12("(--B20--)") >= 2; }, std::chrono::seconds(60)));
    ASSERT_EQ(simControl("silence 0x12"), "ok");
    // A failed reading leaves the kind before the text and the value columns after it empty.
    // Module 12 has two units on this channel, so four rows are two passes.
    ASSERT_TRUE(waitFor([&] { return rowsOf12(",,\"no answer\",,,,,,") >= 4; }, std::chrono::seconds(60)));
    const auto before = linesOf(fileText(csv)).size();
    ASSERT_TRUE(waitFor([&] { return linesOf(fileText(csv)).size() > before + 4; }, std::chrono::seconds(60)))
        << "module 01 is still read";
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 0);

    const auto lines = linesOf(fileText(csv));
    // One header in all: the watch recognised the existing one and did not write a second.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), header), 1);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 16) << lines[i];
    // The failed rows keep the unit's ID, so a log reader can tell which sensors went.
    EXPECT_NE(fileText(csv).find(",12,0,1,281102000012A51C,,\"no answer\""), std::string::npos);
    EXPECT_NE(fileText(errors).find("rxqctl: module 12H did not answer the value read"), std::string::npos);
}

// A full disk under the CSV log: the passes that cannot be written are said once, counted as lost
// at the end (exit 1), and the file holds whole rows only; once the disk takes rows again the log
// goes on.
TEST_F(WatchCsv, AFullDiskLosesReadingsCountedAndTearsNoRow)
{
    testdisk::SmallDisk disk;
    // mount returns the reason when it cannot mount, and an empty string on success.
    if (const std::string why = disk.mount(dir / "disk", 256 * 1024); !why.empty())
        GTEST_SKIP() << why;
    const fs::path csv = dir / "disk" / "watch.csv";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01", "--period", "0.2", "--csv", csv}), errors);
    // Module 01 gives four rows a pass, so more than 10 lines means the header, two whole passes
    // and a third begun.
    ASSERT_TRUE(waitFor([&] { return linesOf(fileText(csv)).size() > 10; }, std::chrono::seconds(60)));
    disk.fill();
    // Space is given back only after a loss has been reported; otherwise the disk might be freed
    // before any write failed.
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("the readings are not kept") != std::string::npos; },
                        std::chrono::seconds(60)));
    disk.release();
    ASSERT_TRUE(waitFor([&] { return fileText(errors).find("the CSV log is written again") != std::string::npos; },
                        std::chrono::seconds(60)));
    watch.signal(SIGTERM);
    // Exit 1 although the log recovered, because readings were lost on the way.
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 1);
    const std::string said = fileText(errors);
    EXPECT_NE(said.find(" readings were lost"), std::string::npos) << said;
    const std::string text = fileText(csv);
    ASSERT_FALSE(text.empty());
    // The closing newline shows that the last row is whole; the comma count finds a torn row
    // further up.
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& line : linesOf(text))
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 16) << line;
    // Comes last, since the log read above lives on this disk.
    disk.unmount();
}

TEST_F(WatchCsv, BadInputStopsItAtTheStart)
{
    // The arguments that follow "watch --count 1", the exit status, and a piece of text that the
    // error output must contain.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string error;
    };
    const fs::path notSqlite = dir / "notes.db";
    std::ofstream(notSqlite) << "not a database\n";
    const fs::path otherColumns = dir / "old.csv";
    std::ofstream(otherColumns) << "time,address,channel,index,id,kind,text\n";
    const fs::path readOnly = dir / "old.db";
    // Created and closed while still writable; the write permission is taken away afterwards.
    std::ofstream(readOnly).close();
    fs::permissions(readOnly, fs::perms::owner_read);
    // A module that does not answer is exit 1; input that cannot be used is exit 4. Port 99999 is
    // above the highest port, 65535.
    const Case cases[] = {
        {{"--address", "55"}, 1, "rxqctl: module 55H did not answer on the device"},
        {{"--address", "01,zz"}, 4, "--address"},
        {{"--address", "01", "--csv", (dir / "no/such/dir.csv").string()}, 4, "rxqctl: cannot write"},
        {{"--address", "01", "--csv", otherColumns.string()}, 4,
         "rxqctl: " + otherColumns.string() + " holds a log of other columns; give a new file"},
        {{"--address", "01", "--db", notSqlite.string()}, 4, "rxqctl: " + notSqlite.string() + " is not an SQLite database"},
        {{"--address", "01", "--db", readOnly.string()}, 4, "rxqctl: " + readOnly.string() + " is read-only"},
        {{"--address", "01", "--mqtt", "127.0.0.1:1883", "--mqtt-auth", (dir / "missing").string()}, 4,
         "rxqctl: cannot read the MQTT auth file " + (dir / "missing").string()},
        {{"--address", "01", "--mqtt", "127.0.0.1:99999"}, 4, "rxqctl: --mqtt: expected HOST or HOST:PORT"},
    };
    for (const Case& c : cases) {
        // One pass only, so a watch that starts in spite of bad input ends by itself and fails on
        // its status.
        std::vector<std::string> args = {"watch", "--count", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const fs::path errors = dir / "stderr";
        Child watch(ctl(args), errors);
        EXPECT_EQ(watch.exitStatus(std::chrono::seconds(60)), c.code) << c.args[1];
        EXPECT_NE(fileText(errors).find(c.error), std::string::npos) << fileText(errors);
    }
}

}  // namespace
}  // namespace rxq::watchtest
