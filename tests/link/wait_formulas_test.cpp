/*
 * Pins the reply wait and the post-reply wait with tables of inputs and expected values, chosen
 * where rounding, clamping, single precision or the searching flag decides the result.
 */
#include <gtest/gtest.h>

#include "link/wait_formulas.h"

namespace rxq {
namespace {

// The expected units are written as sums so that a row shows its parts: the first term follows the
// baud index, the rest is what the converter or the frame length adds.
struct WaitCase {
    const char* what;
    int baudIndex;
    ConverterKind kind;
    int n;
    int r;
    bool searching;
    int units;
};

TEST(ReplyWaitUnits, EdgeCases)
{
    // The first two rows differ only in the searching flag, 13 units against 7. In the clamping
    // rows, index 9 gives the 6 of index 4, and -3 gives the 9 of index 0.
    const WaitCase cases[] = {
        {"long frame adds its bonus in normal operation", 2, ConverterKind::Rs232To485, 12, 6, false, 7 + 6},
        {"long frame adds nothing while searching", 2, ConverterKind::Rs232To485, 12, 6, true, 7},
        {"long frame on the com converter", 3, ConverterKind::ComTo485, 6, 0, false, 6 + 10 + 1},
        {"com converter at 2400 adds the integer quotient", 0, ConverterKind::ComTo485, 5, 12, false, 9 + 8},
        {"com converter rounds up", 2, ConverterKind::ComTo485, 5, 4, false, 7 + 2},
        // 25 x 1.2 in single precision is just above 30, so the quotient 100.0000012 / 10 rounds up
        {"power-line factors are single precision", 2, ConverterKind::Rs232ToPlm, 3, 11, false, 7 + 11},
        {"usb converter while searching", 0, ConverterKind::UsbTo485, 12, 6, true, 9 + 10},
        {"com converter while searching", 1, ConverterKind::ComTo485, 12, 40, true, 8 + 4},
        {"power line while searching at 38400", 4, ConverterKind::Rs232ToPlm, 5, 12, true, 6 + 10},
        {"baud index above range is clamped", 9, ConverterKind::Rs232To485, 5, 12, false, 6},
        {"baud index below range is clamped", -3, ConverterKind::Rs232To485, 5, 12, false, 9},
    };
    for (const WaitCase& c : cases)
        EXPECT_EQ(replyWaitUnits(c.baudIndex, c.kind, c.n, c.r, c.searching), c.units) << c.what;
}

TEST(PostReplyWait, TruncatesTowardZero)
{
    struct Case {
        int baudIndex;
        ConverterKind kind;
        int n;
        int m;
        int ms;
    };
    // Rounding to nearest would turn 137.5 into 138 and 72.6 into 73, so these rows tell it apart
    // from truncation. In the power-line row, lengths of 500 and 500 still give only 80 ms.
    const Case cases[] = {
        {1, ConverterKind::Rs232To485, 5, 14, 137},  // 2.5 x 19 + 90 = 137.5
        {1, ConverterKind::UsbTo485, 5, 14, 147},    // 2.5 x 19 + 100 = 147.5
        {3, ConverterKind::Rs232To485, 5, 13, 72},   // 0.7 x 18 + 60 = 72.6
        {0, ConverterKind::UsbTo485, 12, 7, 235},
        {4, ConverterKind::Rs232ToPlm, 500, 500, 80},
        {0, ConverterKind::ComTo485, 5, 13, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(postReplyWaitMs(c.baudIndex, c.kind, c.n, c.m), c.ms) << c.baudIndex << "/" << static_cast<int>(c.kind);
}

}  // namespace
}  // namespace rxq
