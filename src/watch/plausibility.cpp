/*
 * Reads the step bounds from an option's text and compares two sets of values against them. Both
 * functions walk the same table, whose member pointers tie a quantity's name and unit to its bound
 * and its value.
 */
#include "watch/plausibility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rxq::watch {
namespace {

struct Quantity {
    const char* name;
    const char* unit;
    double StepBounds::*bound;
    std::optional<double> Quantities::*value;
};

// The order decides which quantity stepPastBound reports when several moved too far.
constexpr Quantity kQuantities[] = {
    {"temperature", "℃", &StepBounds::temperature, &Quantities::temperature},
    {"humidity", "%RH", &StepBounds::humidity, &Quantities::humidity},
    {"volts", "V", &StepBounds::volts, &Quantities::volts},
    {"milliamps", "mA", &StepBounds::milliamps, &Quantities::milliamps},
};

}  // namespace

bool parseStepBounds(const std::string& text, StepBounds& bounds, std::string& error)
{
    // Works on a copy, so a bad item late in the text leaves the caller's bounds untouched.
    StepBounds parsed = bounds;
    size_t start = 0;
    // With <= an empty text or a trailing comma still yields an empty item, which is refused.
    // After the last item start is size + 1, which ends the loop.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const size_t equals = item.find('=');
        const Quantity* q = nullptr;
        for (const Quantity& candidate : kQuantities)
            if (equals != std::string::npos && item.compare(0, equals, candidate.name) == 0 &&
                equals == std::string(candidate.name).size())
                q = &candidate;
        const std::string number = equals == std::string::npos ? std::string() : item.substr(equals + 1);
        char* end = nullptr;
        const double v = number.empty() ? 0 : std::strtod(number.c_str(), &end);
        // The empty test must precede *end, which is null when strtod was not called. strtod
        // accepts "inf" and "nan"; isfinite refuses them.
        if (!q || number.empty() || *end != '\0' || !std::isfinite(v) || v <= 0) {
            error = "expected QUANTITY=BOUND[,...] with temperature, humidity, volts or milliamps and a bound above 0, "
                    "not " + item;
            return false;
        }
        parsed.*(q->bound) = v;
        start = comma + 1;
    }
    bounds = parsed;
    return true;
}

std::string stepPastBound(const Quantities& last, const Quantities& now, const StepBounds& bounds)
{
    for (const Quantity& q : kQuantities) {
        const auto& before = last.*(q.value);
        const auto& after = now.*(q.value);
        // A value missing on either side is no step, and a move of exactly the bound passes. From
        // 21 to 13 ℃ with a bound of 1 gives "a step of -8.000 ℃".
        if (before && after && std::fabs(*after - *before) > bounds.*(q.bound)) {
            char text[64];
            std::snprintf(text, sizeof text, "a step of %+.3f %s", *after - *before, q.unit);
            return text;
        }
    }
    return {};
}

}  // namespace rxq::watch
