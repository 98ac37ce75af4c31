/*
 * Turns raw reply bytes into what the view draws for a curve slot: a validity flag, a box text and
 * a pixel row. decodeSlots walks the slots, readingAt cuts out a sensor's four bytes, a rule
 * chosen by cycle and mode converts them, and finish clamps, formats and places the result. The
 * humidity module's text reply has its own loop but ends in finish too. A working value runs
 * through the slots of one sample, while lastTemperature carries over between samples and belongs
 * to the caller.
 */
#include "realtime/sample_decode.h"

#include <algorithm>
#include <cmath>
#include "modules/format_text.h"
#include "sensordata/value_decoding.h"

namespace rxq {

namespace {

constexpr DecodedValue kInvalid{true, 0.0f};

bool allOnes(const ValueBytes& b) { return b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF && b[3] == 0xFF; }

DecodedValue value(float v) { return {false, v}; }

float clampHumidity(float v) { return v <= 0.0f ? 0.0f : v >= 100.0f ? 100.0f : v; }

// The reading of position p when the reply holds all four of its bytes.
bool readingAt(std::span<const uint8_t> reply, int p, int unitCount, ValueBytes& b)
{
    if (p < 0 || p >= unitCount || p >= kUnitsPerChannel)
        return false;
    // Position 2 starts at byte 13 and needs a reply of at least 17 bytes. A truncated reply
    // therefore still yields the positions that arrived whole.
    const size_t at = 5 + 4 * size_t(p);
    if (at + 4 > reply.size())
        return false;
    std::copy_n(reply.begin() + long(at), 4, b.begin());
    return true;
}

// Finishes one slot from the working value: box text from the limit clamp, row from the plot clamp.
// The working value carries on to the next slot, as the cycle hands it along.
SlotReading finish(float& v, bool invalid, bool humidity, const CurveSettings& s, const PlotRect& plot)
{
    // v is clamped twice, and the order matters: text and shown take the value within the limits,
    // while the row takes it after the narrower cut to the axis. An invalid slot shows dashes, yet
    // its row still comes from the value carried in.
    SlotReading r;
    r.active = true;
    r.invalid = invalid;
    if (humidity) {
        v = std::clamp(v, s.humLowLimit, s.humHighLimit);
        r.text = invalid ? "------%RH" : formatText("%04.1f%%RH", double(v));
    } else {
        v = std::clamp(v, s.tempLowLimit, s.tempHighLimit);
        r.text = invalid ? "------℃" : formatText("%+06.3f℃", double(v));
    }
    r.shown = v;
    const float start = humidity ? s.humStart : s.tempStart;
    const float end = humidity ? s.humEnd : s.tempEnd;
    // The bounds are sorted first because std::clamp requires the lower one not to exceed the
    // upper.
    v = std::clamp(v, std::min(start, end), std::max(start, end));
    r.y = sampleRow(v, start, end, s.plotHeight, plot.plotBottom);
    return r;
}

}  // namespace

int sampleRow(float v, float start, float end, int plotHeight, int plotBottom)
{
    // Guards the division below; an empty or inverted axis puts the sample on the bottom line.
    // Otherwise, with an axis of 0 to 50, height 400 and bottom 450, a value of 20 lies 160 pixels
    // up, at row 290.
    if (!(end > start))
        return plotBottom;
    return plotBottom - int(std::trunc((v - start) * float(plotHeight) / (end - start)));
}

DecodedValue sensorTemperature(uint8_t kind, const ValueBytes& b, int sampleIndex, float lastTemperature)
{
    if (allOnes(b))
        return kInvalid;
    switch (kind) {
    case 0x10: {
        // The lowest bit is dropped because the count bytes supply the fraction. Bytes 32 00 0C 10
        // (hex) give a fraction of 4/16 and 0.25 + 25 - 0.25 = 25.0; with CE FF in front the
        // result is 0.25 - 25.25 = -25.0.
        const int b0 = b[0] & 0xFE;
        // Tested before the count check, so a repeated value needs no valid count. On the first
        // sample the pattern is decoded as an ordinary reading.
        if (b[1] == 0xFF && b0 == 0xFE && sampleIndex > 0)
            return value(lastTemperature);
        if (b[3] == 0)
            return kInvalid;  // no count per degree: nothing to interpolate with
        const float fraction = float(b[3] - b[2]) / float(b[3]);
        if (b[1] == 0xFF)
            return value(fraction - (float(256 - b0) * 0.5f + 0.25f));
        return value(fraction + (float(b0) * 0.5f - 0.25f));
    }
    // Both branches work in steps of 1/32 degree. B1 = E7, B0 = 00 (hex) gives 24 * 32 + 32 = 800
    // steps, so -25.0; B1 = 19, B0 = 80 gives 25.5.
    case 0x1E:
    case 0x26:
        // Below zero the view counts the eighths from 256 - B0, unlike the value list's 13-bit
        // reading: the curves keep the rounding they have always had.
        if (b[1] & 0x80)
            return value(-(float((255 - b[1]) * 32) + std::floor(float(256 - b[0]) / 8.0f)) * 0.03125f);
        return value(float(b[1] * 256 + (b[0] & 0xF8)) / 256.0f);
    case 0x22:
    case 0x28:
    case 0x42:  // the DS28EA00 reads like the 12-bit family, its IO byte aside
        if ((b[1] & 0xF8) == 0xF8 && b[0] == 0xFF && sampleIndex > 0)
            return value(lastTemperature);
        return value(temperature12(b[0], b[1]));
    case kItuThKind:
        if (b[3] == 0xFF)
            return kInvalid;
        return value(temperatureSignMagnitude(b[2], b[3]));
    default:
        return kInvalid;
    }
}

DecodedValue sensorHumidity(uint8_t kind, const ValueBytes& b)
{
    if (allOnes(b))
        return kInvalid;
    switch (kind) {
    case 0x1E:
    case 0x26:
        if (b[2] == 0xFF || b[3] == 0xFF)
            return kInvalid;
        return value(float(humidity2438(b[2], b[3])));
    case kItuThKind:
        if (b[1] == 0xFF)
            return kInvalid;
        return value(float(b[1]) * 0.5f);
    default:
        return kInvalid;
    }
}

DecodedValue ituValue(uint8_t kind, const ValueBytes& b, bool temperature)
{
    // Bytes 2 and 3 decide validity in humidity mode as well, although the humidity itself is in
    // byte 1.
    if (b[2] == 0xFF && b[3] == 0xFF)
        return kInvalid;
    if (temperature && kind == 1)
        return value(temperatureSignMagnitude(b[2], b[3]));
    // Byte 1 counts half percents: 0x64 gives 50.0, and 0xD2 would give 105 and is cut to 100.
    // Kind 0 has a humidity rule but no temperature rule.
    if (!temperature && (kind == 0 || kind == 1))
        return value(clampHumidity(float(b[1]) * 0.5f));
    return kInvalid;
}

namespace {

// The slot loop of both #AAn cycles: each active slot's reading decoded by `rule`, or invalid when
// it was not received; the working value handed from slot to slot.
template <class Rule>
SampleReadings decodeSlots(std::span<const uint8_t> reply, std::span<const uint8_t> kinds, int unitCount,
                           const CurveSettings& s, const PlotRect& plot, Rule&& rule)
{
    SampleReadings out;
    // Stays 0 until a valid slot sets it, so a leading invalid slot takes its row from 0 after
    // clamping.
    float v = 0.0f;
    for (size_t i = 0; i < kCurveSlots; ++i) {
        const int p = s.curveSensor[i];
        if (p == kSlotOff)
            continue;
        ValueBytes b{};
        DecodedValue d = kInvalid;
        if (readingAt(reply, p, unitCount, b) && size_t(p) < kinds.size())
            d = rule(i, kinds[size_t(p)], b);
        if (!d.invalid)
            v = d.v;
        out[i] = finish(v, d.invalid, s.showTemperature == 0, s, plot);
    }
    return out;
}

}  // namespace

SampleReadings decodeSensorSample(std::span<const uint8_t> reply, std::span<const uint8_t> kinds, int unitCount,
                                  const CurveSettings& s, const PlotRect& plot, int sampleIndex,
                                  std::array<float, kCurveSlots>& lastTemperature)
{
    const bool temperature = s.showTemperature != 0;
    // The rule receives the slot number, not the sensor position, because lastTemperature is kept
    // per slot.
    SampleReadings out = decodeSlots(reply, kinds, unitCount, s, plot, [&](size_t i, uint8_t kind, const ValueBytes& b) {
        return temperature ? sensorTemperature(kind, b, sampleIndex, lastTemperature[i]) : sensorHumidity(kind, b);
    });
    // Updated after the slots are decoded, so the rules above saw the previous sample's values. An
    // invalid slot keeps its older temperature for a later repeat pattern.
    if (temperature)
        for (size_t i = 0; i < kCurveSlots; ++i)
            if (out[i].active && !out[i].invalid)
                lastTemperature[i] = std::clamp(out[i].shown, s.tempStart, s.tempEnd);
    return out;
}

SampleReadings decodeItuSample(std::span<const uint8_t> reply, std::span<const uint8_t> kinds, int unitCount,
                               const CurveSettings& s, const PlotRect& plot)
{
    const bool temperature = s.showTemperature != 0;
    return decodeSlots(reply, kinds, unitCount, s, plot,
                       [&](size_t, uint8_t kind, const ValueBytes& b) { return ituValue(kind, b, temperature); });
}

SampleReadings decodeHumidityModuleSample(std::span<const uint8_t> reply, const CurveSettings& s, const PlotRect& plot)
{
    SampleReadings out;
    float v = 0.0f;
    for (size_t i = 0; i < 2; ++i) {
        if (s.curveSensor[i] == kSlotOff)
            continue;
        // The field is chosen by slot number; curveSensor merely switches the slot on or off here.
        // Characters "045.6" give 0 + 40 + 5 + 0.6 = 45.6, skipping the point at index 3. Slot 1
        // needs 16 bytes in the reply.
        const size_t at = 5 + 6 * i;
        const bool received = at + 5 <= reply.size();
        if (received) {
            auto digit = [&](size_t k) { return float(int(reply[at + k]) - '0'); };
            v = 100.0f * digit(0) + 10.0f * digit(1) + digit(2) + 0.1f * digit(4);
        }
        out[i] = finish(v, !received, true, s, plot);
    }
    return out;
}

}  // namespace rxq
