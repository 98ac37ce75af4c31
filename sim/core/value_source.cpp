/*
 * Evaluates a quantity at a bus time with no stored state, so times may be asked in any order.
 */
#include "core/value_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

double ValueSource::at(int64_t busMs) const
{
    const double s = static_cast<double>(busMs) / 1000.0;
    switch (shape) {
    case Shape::Constant:
        return a;
    case Shape::Ramp: {
        // A ramp without a positive span acts as a step, which avoids dividing by zero.
        if (spanS <= 0.0)
            return s < startS ? a : b;
        const double f = std::clamp((s - startS) / spanS, 0.0, 1.0);
        return a + (b - a) * f;
    }
    case Shape::Sine:
        return a + b * std::sin(2.0 * std::numbers::pi * (s - startS) / (spanS > 0.0 ? spanS : 1.0));
    case Shape::Step:
        return s < startS ? a : b;
    }
    return a;
}

}  // namespace sim
