/*
 * Works out how long to wait for a reply and how long to pause once one is detected. Both
 * functions bring their indices into table range first, start from a value for the baud index and
 * add terms for the converter kind and the frame lengths. They keep no state, so equal arguments
 * give equal waits.
 */
#include "link/wait_formulas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rxq {
namespace {

int clampBaud(int baudIndex) { return std::clamp(baudIndex, 0, 4); }

int kindValue(ConverterKind kind) { return std::clamp(static_cast<int>(kind), 0, 4); }

constexpr std::array<int, 5> kBaseUnits{9, 8, 7, 6, 6};
constexpr std::array<int, 5> kUsbUnits{10, 4, 2, 2, 1};
constexpr std::array<int, 5> kSearchComUnits{5, 4, 2, 1, 1};
constexpr std::array<int, 5> kSearchPlmUnits{20, 16, 14, 12, 10};
constexpr std::array<int, 5> kLongFrameUnitsDirect{12, 9, 6, 5, 4};   // kinds 0 and 1
constexpr std::array<int, 5> kLongFrameUnitsOther{14, 12, 11, 10, 9};  // kinds 2 and up
constexpr std::array<double, 5> kComPerByte{0.0, 2.5, 1.2, 0.7, 0.4};  // index 0 uses 5t / 10
// The power-line factors are single-precision values widened to double, as the modems were tuned.
constexpr std::array<float, 5> kPlmPerByte{5.0f, 2.5f, 1.2f, 0.7f, 0.4f};

constexpr std::array<double, 5> kPostPerByte{5.0, 2.5, 1.2, 0.7, 0.4};
constexpr std::array<int, 5> kPostDirect{120, 90, 70, 60, 50};  // kind 0
constexpr std::array<int, 5> kPostUsb{140, 100, 70, 60, 50};    // kind 1
constexpr std::array<int, 5> kPostFixed{200, 150, 120, 100, 80};  // kinds 2 and 3

}  // namespace

int replyWaitUnits(int baudIndex, ConverterKind kind, int n, int r, bool searching)
{
    const int b = clampBaud(baudIndex);
    const int k = kindValue(kind);
    int units = kBaseUnits[b];
    if (k == 1)
        units += kUsbUnits[b];
    // While searching, n and r play no part: the wait is the base plus an amount fixed by kind and
    // rate.
    if (searching) {
        if (k == 2)
            units += kSearchComUnits[b];
        else if (k == 3)
            units += kSearchPlmUnits[b];
        return units;
    }
    if (n > 5)
        units += k <= 1 ? kLongFrameUnitsDirect[b] : kLongFrameUnitsOther[b];
    if (k == 2) {
        const int t = n + r;
        // Index 0 divides in integers and so rounds down (t = 11 gives 5), while the other rates
        // round up.
        if (b == 0)
            units += 5 * t / 10;
        else
            units += static_cast<int>(std::ceil(t * kComPerByte[b] / 10.0));
    }
    if (k == 3) {
        // 1.2f widened is slightly above 1.2, which can tip ceil over: index 2, n = 11, r = 7 adds
        // 13 units, not the 12 of a double table.
        const double c = static_cast<double>(kPlmPerByte[b]);
        units += static_cast<int>(std::ceil(((n + 2 * r) * c + 5.0 * (n + r)) / 10.0));
    }
    return units;
}

int postReplyWaitMs(int baudIndex, ConverterKind kind, int n, int m)
{
    const int b = clampBaud(baudIndex);
    const int k = kindValue(kind);
    if (k >= 2)
        return kPostFixed[b];
    // Index 2, kind 1 and n + m = 18 give 21.6 + 70 = 91.6, cut to 91 ms.
    const double perByte = kPostPerByte[b] * (n + m);
    return static_cast<int>(std::trunc(perByte + (k == 1 ? kPostUsb[b] : kPostDirect[b])));
}

}  // namespace rxq
