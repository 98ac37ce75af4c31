// The CSV log under a full disk (a small tmpfs of the test's own) and over a log an earlier run
// left torn: what could not be written is counted, and the file only ever holds whole rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "watch/csv_sink.h"
#include "watch/small_disk.h"

namespace rxq::watch {
namespace {

namespace fs = std::filesystem;

// Each test drives a CsvSink through open and write, then compares the whole file byte for byte
// with text rebuilt from csvHeader and csvRow. The checks are therefore about which rows the file
// holds, not how a row is formatted. The directory name carries the process id and the test's
// name, so tests running side by side do not share a file.
fs::path testDir()
{
    return fs::temp_directory_path() /
           ("rxq-csv-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::string textOf(const fs::path& file)
{
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The readings depend only on the two arguments, so a test can call this again to get the expected
// rows instead of keeping the pass it wrote.
Pass pass(int64_t number, int n = 40)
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
        r.text = "+21.50";
        r.temperature = 21.5;
        r.pass = number;
        p.push_back(r);
    }
    return p;
}

std::string rowsOf(const Pass& p)
{
    std::string rows;
    for (const Reading& r : p)
        rows += csvRow(r);
    return rows;
}

TEST(CsvSink, AFullDiskCountsThePassAsLostAndLeavesNoTornRow)
{
    const fs::path dir = testDir();
    testdisk::SmallDisk disk;
    if (const std::string why = disk.mount(dir, 64 * 1024); !why.empty())
        GTEST_SKIP() << why;
    const fs::path file = dir / "log.csv";
    {
        // The inner scope ends the sink before the last comparison and the unmount, since a file
        // still open would keep the disk busy.
        CsvSink csv;
        std::string error;
        ASSERT_TRUE(csv.open(file.string(), false, error)) << error;
        ASSERT_TRUE(csv.write(pass(1), error)) << error;
        disk.fill();
        EXPECT_FALSE(csv.write(pass(2), error));
        EXPECT_NE(error.find("cannot write " + file.string()), std::string::npos) << error;
        EXPECT_EQ(csv.lostReadings(), 40u);
        // Read while the sink is still open, so pass 1 must have reached the file by the time its
        // write returned.
        EXPECT_EQ(textOf(file), csvHeader() + rowsOf(pass(1)));
        disk.release();
        ASSERT_TRUE(csv.write(pass(3), error)) << error;
        // Still 40 after a good write: a lost pass is counted once and not written later, which is
        // why pass 3 follows pass 1 directly in the file.
        EXPECT_EQ(csv.lostReadings(), 40u);
    }
    EXPECT_EQ(textOf(file), csvHeader() + rowsOf(pass(1)) + rowsOf(pass(3)));
    disk.unmount();
    fs::remove_all(dir);
}

TEST(CsvSink, AppendingCutsATornLastRowBack)
{
    const fs::path dir = testDir();
    fs::create_directories(dir);
    const fs::path file = dir / "log.csv";
    const std::string whole = csvHeader() + rowsOf(pass(1, 2));
    // The torn row is the first 17 characters of pass 2's first row, without its line end. It must
    // go before pass 2 is appended, or the two would run together. A header cut at 9 characters
    // leaves nothing whole, so that file starts again like an empty one.
    const struct {
        const char* what;
        std::string before;
        std::string after;  // with pass 2 appended
    } cases[] = {
        {"torn last row", whole + rowsOf(pass(2, 1)).substr(0, 17), whole + rowsOf(pass(2, 3))},
        {"whole rows", whole, whole + rowsOf(pass(2, 3))},
        {"torn header", csvHeader().substr(0, 9), csvHeader() + rowsOf(pass(2, 3))},
        {"empty", "", csvHeader() + rowsOf(pass(2, 3))},
    };
    for (const auto& c : cases) {
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the sink opens the complete content.
        std::ofstream(file, std::ios::binary) << c.before;
        {
            CsvSink csv;
            std::string error;
            ASSERT_TRUE(csv.open(file.string(), true, error)) << c.what << ": " << error;
            ASSERT_TRUE(csv.write(pass(2, 3), error)) << c.what << ": " << error;
        }
        EXPECT_EQ(textOf(file), c.after) << c.what;
    }
    // A log of other columns is refused and left as it was, torn row and all.
    std::ofstream(file, std::ios::binary) << "a,b\n1,2\n3,";
    CsvSink csv;
    std::string error;
    EXPECT_FALSE(csv.open(file.string(), true, error));
    EXPECT_EQ(textOf(file), "a,b\n1,2\n3,");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq::watch
