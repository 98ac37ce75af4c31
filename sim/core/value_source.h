#pragma once
// A measured quantity over time: a constant, a ramp, a sine or a step. Time is the bus's own
// (milliseconds since the scenario started); nothing here reads a clock.
#include <cstdint>

namespace sim {

struct ValueSource {
    enum class Shape { Constant, Ramp, Sine, Step };
    Shape shape = Shape::Constant;
    double a = 0.0;        // constant value; ramp start value; sine mean; step value before
    double b = 0.0;        // ramp end value; sine amplitude; step value after
    double startS = 0.0;   // ramp start; sine phase origin; step time
    double spanS = 1.0;    // ramp duration; sine period

    static ValueSource constant(double value) { return {Shape::Constant, value, 0, 0, 1}; }
    static ValueSource ramp(double from, double to, double startS, double durationS) { return {Shape::Ramp, from, to, startS, durationS}; }
    static ValueSource sine(double mean, double amplitude, double periodS) { return {Shape::Sine, mean, amplitude, 0, periodS}; }
    static ValueSource step(double before, double after, double atS) { return {Shape::Step, before, after, atS, 1}; }

    double at(int64_t busMs) const;
    bool operator==(const ValueSource&) const = default;
};

}  // namespace sim
