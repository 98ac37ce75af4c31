#pragma once
// The pure half of the three sample cycles: the reply bytes and the settings to each curve slot's
// value, invalid flag, value-box text and pixel row. Nothing here draws or exchanges.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "realtime/curve_settings.h"
#include "sensordata/value_decoding.h"

namespace rxq {

// One value as a kind's rule gives it. Readings without a rule are invalid: a slot never shows a
// value that is not its own.
struct DecodedValue {
    bool invalid = false;
    float v = 0.0f;
    friend bool operator==(const DecodedValue&, const DecodedValue&) = default;
};

// Sensor cycle, temperature mode: by the sensor's kind byte. A repeated-value pattern after the
// first sample of a sweep gives `lastTemperature` (that slot's own).
DecodedValue sensorTemperature(uint8_t kind, const ValueBytes& b, int sampleIndex, float lastTemperature);
// Sensor cycle, humidity mode.
DecodedValue sensorHumidity(uint8_t kind, const ValueBytes& b);
// ITU cycle, either mode.
DecodedValue ituValue(uint8_t kind, const ValueBytes& b, bool temperature);

struct SlotReading {
    bool active = false;
    bool invalid = false;
    float shown = 0.0f;  // clamped to the selectable limits
    std::string text;    // the value box
    int y = 0;           // pixel row of the sample
    friend bool operator==(const SlotReading&, const SlotReading&) = default;
};
using SampleReadings = std::array<SlotReading, kCurveSlots>;

// The #AAn reply as received, from after the echo: position p's reading at bytes 5 + 4p .. 8 + 4p.
// `kinds` are sensorKind of the plotted channel; `unitCount` the units the channel reports.
// lastTemperature (per slot) is updated by valid temperature samples.
SampleReadings decodeSensorSample(std::span<const uint8_t> reply, std::span<const uint8_t> kinds, int unitCount,
                                  const CurveSettings& s, const PlotRect& plot, int sampleIndex,
                                  std::array<float, kCurveSlots>& lastTemperature);
SampleReadings decodeItuSample(std::span<const uint8_t> reply, std::span<const uint8_t> kinds, int unitCount,
                               const CurveSettings& s, const PlotRect& plot);
// The 6183's #AA2 reply: the humidity of channel c in five characters at bytes 5 + 6c .. 9 + 6c.
SampleReadings decodeHumidityModuleSample(std::span<const uint8_t> reply, const CurveSettings& s, const PlotRect& plot);

// The pixel row of a value already clamped to [start, end].
int sampleRow(float v, float start, float end, int plotHeight, int plotBottom);

}  // namespace rxq
