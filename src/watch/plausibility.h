#pragma once
// How far a unit's value may move from one pass to the next before the watch reads it again to
// confirm it: the value bytes carry no check, so a corrupted reply can only be told from a real
// change by a second read.
#include <optional>
#include <string>

namespace rxq::watch {

// Plausible steps between two passes: a larger one is confirmed by a second read before it is
// stored as good.
struct StepBounds {
    double temperature = 1.0;  // ℃
    double humidity = 3.0;     // %RH
    double volts = 0.1;
    double milliamps = 0.5;
};

// "temperature=2,humidity=5": the quantities named get those bounds, the others keep theirs; false
// with one line in error for anything else (a bound is a finite number above 0).
bool parseStepBounds(const std::string& text, StepBounds& bounds, std::string& error);

struct Quantities {
    std::optional<double> temperature{};
    std::optional<double> humidity{};
    std::optional<double> volts{};
    std::optional<double> milliamps{};
};

// Why `now` is a step from `last` past its bound ("a step of -8.000 ℃"); empty when none is.
std::string stepPastBound(const Quantities& last, const Quantities& now, const StepBounds& bounds);

}  // namespace rxq::watch
