// The curve picture: the saved area, the bitmap layout, and the file that replaces the last one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "realtime/bmp_encoder.h"
#include "realtime/picture_export.h"
#include "ui/testing/raster_canvas.h"

namespace rxq {
namespace {

// Puts a little-endian value together byte by byte, so the result does not depend on the byte
// order of the host. The widening comes before the shift, as a top byte shifted by 24 could
// overflow a signed int. The caller must make sure that four bytes follow from the given position.
uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// One client size with the picture expected from it. rowBytes is three bytes per pixel rounded up
// to a multiple of four, and fileSize is 54 header bytes plus rowBytes times h.
struct AreaCase {
    const char* name;
    ui::Rect client;
    int screenWidth;
    int w, h, rowBytes;
    uint32_t fileSize;
};

// gtest finds this by its name and uses it for the parameter; without it a failure would show the
// struct as raw bytes.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class PictureArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(PictureArea, SizesAndFileLength)
{
    const AreaCase& c = GetParam();
    // The picture starts 10 rows down and is 70 rows shorter than the client, 540 giving 470. Odd
    // sizes lose one: height 541 also gives 470, and width 795 gives 794. The width is held to the
    // screen first, so 900 on a screen of 801 becomes 800.
    const ui::Rect a = pictureArea(c.client, c.screenWidth, 1080);
    EXPECT_EQ(a.width(), c.w);
    EXPECT_EQ(a.height(), c.h);
    EXPECT_EQ(a.top, 10);
    EXPECT_EQ(bmpRowBytes(a.width()), c.rowBytes);
    const auto file = encodeBmp(ui::Image(a.width(), a.height(), 0xFF000000));
    EXPECT_EQ(file.size(), c.fileSize);
    // In the bitmap header the file size stands at byte 2, the width at 18 and the height at 22.
    EXPECT_EQ(le32(file, 2), c.fileSize);
    EXPECT_EQ(le32(file, 18), uint32_t(c.w));
    EXPECT_EQ(le32(file, 22), uint32_t(c.h));
}

// Width 794 is the padded case: 794 * 3 = 2382 bytes are filled up to 2384. For 792 the 2376 bytes
// already divide by four.
INSTANTIATE_TEST_SUITE_P(
    Areas, PictureArea,
    ::testing::Values(AreaCase{"Client792x540", {0, 0, 792, 540}, 1920, 792, 470, 2376, 1116774},
                      AreaCase{"Height541", {0, 0, 792, 541}, 1920, 792, 470, 2376, 1116774},
                      AreaCase{"Width794Padded", {0, 0, 794, 540}, 1920, 794, 470, 2384, 54 + 2384 * 470},
                      AreaCase{"Width795MadeEven", {0, 0, 795, 540}, 1920, 794, 470, 2384, 54 + 2384 * 470},
                      AreaCase{"WiderThanTheScreen", {0, 0, 900, 540}, 801, 800, 470, 2400, 54 + 2400 * 470}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureEncode, HeadersAndBottomUpRowsOfBlueGreenRed)
{
    // Two pixels take six bytes and are padded to eight, so the file has 54 + 8 * 2 = 70 bytes.
    ui::Image img(2, 2);
    img.set(0, 0, 0xFF102030);  // top-left
    img.set(1, 0, 0x00000000);  // not reported: white
    img.set(0, 1, 0xFFA0B0C0);  // bottom-left
    img.set(1, 1, 0xFF010203);
    const auto f = encodeBmp(img);
    const std::vector<uint8_t> header(f.begin(), f.begin() + 54);
    const std::vector<uint8_t> expected{
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // 54 + 8 * 2
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(header, expected);
    const std::vector<uint8_t> rows(f.begin() + 54, f.end());
    // The bottom row comes first and the colour bytes run blue, green, red, so 0xFFA0B0C0 is
    // stored as C0 B0 A0. The pixel with zero alpha comes out as white, and two zero bytes close
    // the row.
    EXPECT_EQ(rows, (std::vector<uint8_t>{0xC0, 0xB0, 0xA0, 0x03, 0x02, 0x01, 0, 0,  //
                                          0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF, 0, 0}));
}

// A scratch directory named after the running test, so that tests do not share files; the suffix
// allows a second one within the same test. It can only be built while a test runs, because
// outside of one gtest has no current test info.
struct PictureDir {
    explicit PictureDir(const char* suffix = "")
        : path(std::filesystem::temp_directory_path() /
               (std::string("rxq_picture_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix))
    {
        // Clears what an aborted run may have left behind, which would upset the checks that count
        // directory entries.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~PictureDir() { std::filesystem::remove_all(path); }
    // Gives an empty vector if the picture is missing, so callers compare contents without a
    // separate check.
    std::vector<uint8_t> read() const
    {
        std::ifstream f(path / "5300wave.bmp", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    std::filesystem::path path;
};

TEST(PictureSave, WritesTheCanvasAndReplacesTheLastPicture)
{
    PictureDir dir;
    ui::testing::RasterCanvas canvas(792, 554, ui::Color{0, 128, 0});
    canvas.fillRect({0, 10, 1, 11}, ui::Color{1, 2, 3});  // the first saved row's first pixel
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 792, 554}, 1024, 768, dir.path.string()), 0);
    auto f = dir.read();
    // Height 554 less 70 leaves 484 rows of 792 * 3 = 2376 bytes.
    ASSERT_EQ(f.size(), 54u + 2376u * 484u);
    // Rows are stored from the bottom up, so the top row is the last one in the file, after 483
    // others.
    const size_t topRow = 54 + 2376 * 483;
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + long(topRow), f.begin() + long(topRow) + 6),
              (std::vector<uint8_t>{3, 2, 1, 0, 128, 0}));

    canvas.fillRect({0, 0, 792, 554}, ui::kWhite);
    // The second picture is smaller on purpose: 400 * 3 = 1200 bytes by 230 rows. Leftover bytes
    // of the larger one would show in the size.
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 400, 300}, 1024, 768, dir.path.string()), 0);
    f = dir.read();
    EXPECT_EQ(f.size(), 54u + 1200u * 230u);
    EXPECT_EQ(f[54], 0xFF);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);  // no temporary left
}

TEST(PictureSave, FailuresKeepThePreviousPicture)
{
    PictureDir dir;
    ui::testing::RasterCanvas canvas(100, 100);
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, dir.path.string()), 0);
    const auto before = dir.read();
    // An area without width gives -1. The next call, with a directory that does not exist, gives
    // -5.
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 0, 100}, 1024, 768, dir.path.string()), -1);
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, (dir.path / "missing").string()), -5);
    // A directory standing where the picture goes: the finished file cannot be put in its place.
    PictureDir blocked("_blocked");
    std::filesystem::create_directories(blocked.path / "5300wave.bmp" / "x");
    // Here the data has been written and only the last step, putting it in place, fails. That has
    // its own code, -9, and the temporary file must be gone afterwards.
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, blocked.path.string()), -9);
    EXPECT_FALSE(std::filesystem::exists(blocked.path / "5300wave.bmp.tmp"));
    EXPECT_EQ(dir.read(), before);
}

// A picture its owner made read-only is left as it is, also for root, and the save reports the
// failure; a writable one is replaced and keeps its permission bits.
TEST(PictureSave, AReadOnlyPictureIsLeftAlone)
{
    PictureDir dir;
    const auto picture = dir.path / "5300wave.bmp";
    ui::testing::RasterCanvas canvas(100, 100);
    ASSERT_EQ(saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, dir.path.string()), 0);
    const auto before = dir.read();
    namespace fs = std::filesystem;
    // Takes away the write bit for everyone. Root could still write to such a file, so the save
    // has to look at the mode itself.
    fs::permissions(picture, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The new colour makes the two pictures differ; with equal contents an unwanted overwrite
    // would go unnoticed.
    canvas.fillRect({0, 0, 100, 100}, ui::Color{0, 0, 255});
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, dir.path.string()), -5);
    EXPECT_EQ(dir.read(), before);
    EXPECT_EQ(fs::status(picture).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);  // no temporary left

    fs::permissions(picture, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, dir.path.string()), 0);
    EXPECT_NE(dir.read(), before);
    // The replaced picture still has mode 0600. A newly created file under the common umask 022
    // would have 0644, so the bits must come from the old file.
    EXPECT_EQ(fs::status(picture).permissions() & fs::perms::all, fs::perms(0600));
}

// A first picture takes its mode from the umask, as any file the user's programs create.
TEST(PictureSave, AFirstPictureFollowsTheUmask)
{
    PictureDir dir;
    ui::testing::RasterCanvas canvas(100, 100);
    // The umask belongs to the whole process. The result is stored and the old mask put back
    // before the ASSERT, which would otherwise leave the function with 077 still in force.
    const mode_t before = ::umask(077);
    const int saved = saveCurvePicture(canvas, {0, 0, 100, 100}, 1024, 768, dir.path.string());
    ::umask(before);
    ASSERT_EQ(saved, 0);
    namespace fs = std::filesystem;
    // 0666 without the bits of 077 is 0600.
    EXPECT_EQ(fs::status(dir.path / "5300wave.bmp").permissions() & fs::perms::all, fs::perms(0600));
}

TEST(PictureSave, AShortWriteNamesThePartThatFailed)
{
    // On Linux a write to /dev/full fails for lack of space, which gives a full disk without
    // filling one.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full here";
    const auto file = encodeBmp(ui::Image(4, 2, 0xFF000000));
    // Since no write succeeds, the result is the code of the first part to be written.
    EXPECT_EQ(writePictureParts(fd, file), -6);
    ::close(fd);
}

}  // namespace
}  // namespace rxq
