// The software canvas follows the window system's pixel rules.
#include <gtest/gtest.h>

#include "ui/testing/raster_canvas.h"

namespace {

using namespace ui;
using ui::testing::RasterCanvas;

constexpr Color kPen{0, 0, 255};

std::vector<Point> drawn(const RasterCanvas& c)
{
    // Collects the pen-coloured pixels row by row, whatever order they were painted in.
    std::vector<Point> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.pixel(x, y) == kPen)
                out.push_back({x, y});
    return out;
}

TEST(RasterCanvas, LinesLeaveOutTheirLastPixel)
{
    struct Case {
        int x0, y0, x1, y1;
        std::vector<Point> pixels;
    };
    // The end point is left out in either direction: from (2,4) up to (2,1), row 1 stays blank,
    // and a line of no length paints nothing. In the 4 by 2 slope, x = 1 lies exactly between rows
    // 0 and 1 and goes to row 0.
    const Case cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {2, 4, 2, 1, {{2, 2}, {2, 3}, {2, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 3, 3, 3, {}},
    };
    for (const auto& c : cases) {
        RasterCanvas canvas(8, 8);
        canvas.line(c.x0, c.y0, c.x1, c.y1, kPen);
        auto got = drawn(canvas);
        auto want = c.pixels;
        // Upward lines are listed and painted in different orders, so both sides are sorted by row
        // and then column before comparing.
        auto order = [](Point a, Point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
        std::sort(got.begin(), got.end(), order);
        std::sort(want.begin(), want.end(), order);
        EXPECT_EQ(got, want) << "line " << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
}

TEST(RasterCanvas, RectangleOutlinesRightAndBottomExclusiveAndFillsInside)
{
    RasterCanvas canvas(10, 10);
    const Color brush{0, 128, 0};
    // Right and bottom are exclusive: {2, 3, 6, 8} covers columns 2 to 5 and rows 3 to 7. Of those
    // 20 pixels the outline takes 14, and the brush gets the 2 by 3 left inside.
    canvas.rectangle({2, 3, 6, 8}, kPen, brush);
    EXPECT_EQ(canvas.count({0, 0, 10, 10}, kPen), 2 * 4 + 2 * 3);  // 4 wide, 5 high
    EXPECT_EQ(canvas.count({3, 4, 5, 7}, brush), 2 * 3);
    EXPECT_EQ(canvas.pixel(5, 7), kPen);
    EXPECT_EQ(canvas.pixel(6, 7), kWhite);
    EXPECT_EQ(canvas.pixel(5, 8), kWhite);
}

TEST(RasterCanvas, TextsAreRecordedUntilPaintedOver)
{
    RasterCanvas canvas(100, 100);
    canvas.text(20, 60, "05H", kRed);
    canvas.text(70, 60, "06H", kBlack);
    // The fill covers x from 0 to 49, so the record starting at x = 20 goes and the one at 70
    // stays.
    canvas.fillRect({0, 0, 50, 100}, kWhite);
    ASSERT_EQ(canvas.texts().size(), 1u);
    EXPECT_EQ(canvas.texts()[0], (ui::testing::TextRecord{70, 60, "06H", kBlack}));
}

TEST(RasterCanvas, ImagesBlendByAlpha)
{
    RasterCanvas canvas(4, 4, kBlack);
    Image img(2, 1);
    img.set(0, 0, argb(kRed));
    // White with alpha 0 must leave the black ground as it was.
    img.set(1, 0, argb(kWhite, 0));
    canvas.drawImage(1, 1, img);
    EXPECT_EQ(canvas.pixel(1, 1), kRed);
    EXPECT_EQ(canvas.pixel(2, 1), kBlack);
}

}  // namespace
