/*
 * Turns the four value bytes of one unit into display text plus whichever quantities they yield,
 * choosing the formula by kind byte and, for some kinds, by model code. The three decode entry
 * points share the per-family helpers and keep no state, so units may be decoded in any order. An
 * all-FF record must be caught before the formulas run, since FF bytes would otherwise decode as
 * plausible numbers. The plausibility checks come afterwards and need both the raw bytes and the
 * decoded reading, because decoding drops or clamps some bits.
 */
#include "sensordata/value_decoding.h"

#include <optional>

#include "modules/format_text.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

namespace {

constexpr const char* kFailedSensor = "(--------------)";
constexpr const char* kFailedItu = "(----------)";

// Leaves every quantity unset, which is how readingFailed recognises a line that carries no
// measurement.
ValueReading textOnly(std::string text)
{
    ValueReading r;
    r.text = std::move(text);
    return r;
}

// All four bytes are needed here: FF FF alone is a valid -0.0625 from temperature12.
bool allFf(const ValueBytes& b) { return b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF && b[3] == 0xFF; }
bool lastTwoFf(const ValueBytes& b) { return b[2] == 0xFF && b[3] == 0xFF; }

// Both ends are included and the high bit comes first: bits(0xA5, 7, 4) gives "1010".
std::string bits(uint8_t v, int high, int low)
{
    std::string s;
    for (int i = high; i >= low; --i)
        s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

// The one place sortValue is set, so units decoded by other paths, such as thUnit or the ITU
// kinds, offer nothing to sort by.
ValueReading temperatureReading(std::string text, float t)
{
    ValueReading r;
    r.text = std::move(text);
    r.sortValue = t;
    r.temperature = t;
    return r;
}

// b[0] counts half degrees and b[1] is the sign: 0x32, 0x00 is +25.0, and 0xFF, 0xFF is -0.5. The
// text shows both resolutions, while the finer one is stored.
ValueReading ds18s20(const ValueBytes& b)
{
    const float half = b[1] == 0xFF ? static_cast<float>(-0.5 - (255 - b[0]) * 0.5) : static_cast<float>(b[0] * 0.5);
    float precise = half;
    // A zero count per degree would divide by zero, so the half-degree value then stands for both.
    if (b[3] != 0) {
        // The count registers refine the half degree: COUNT_PER_C - COUNT_REMAIN over COUNT_PER_C.
        const int truncated = b[0] & 0xFE;
        // With b[0] = 50, b[2] = 12 and b[3] = 16 the fraction is 0.25, giving 25 - 0.25 + 0.25 =
        // 25.00.
        const double fraction = static_cast<double>(b[3] - b[2]) / b[3];
        precise = static_cast<float>(b[1] == 0xFF ? fraction - ((256 - truncated) * 0.5 + 0.25)
                                                  : fraction + (truncated * 0.5 - 0.25));
    }
    return temperatureReading(formatText("%+04.1f(", static_cast<double>(half)) +
                                  formatText("%+05.2f)℃", static_cast<double>(precise)),
                              precise);
}

ValueReading twelveBit(const char* head, const ValueBytes& b)
{
    const float t = temperature12(b[0], b[1]);
    return temperatureReading(head + formatText("%+06.3f)℃", static_cast<double>(t)), t);
}

// The temperature stands on its own: when the second pair is missing the reading still counts as
// good, with dashes for that half.
ValueReading ds2438(int modelCode, const ValueBytes& b)
{
    const float t = temperature13(b[0], b[1]);
    ValueReading r = temperatureReading("(" + formatText("%+06.3f℃)(", static_cast<double>(t)), t);
    if (b[2] == 0xFF || b[3] == 0xFF) {
        r.text += "-----)";
    } else if (hasVoltageForm(modelCode)) {
        // Hundredths of a volt, low byte first: 0xF4, 0x01 is 500, so 5.00 V. Values above 10 V
        // are shown and stored as 10.
        double v = (b[3] * 256 + b[2]) * 0.01;
        v = v <= 0 ? 0 : v >= 10 ? 10 : v;
        r.volts = v;
        r.text += formatText("%04.2fV)", v);
    } else {
        const double rh = humidity2438(b[2], b[3]);
        r.humidity = rh;
        r.text += formatText("%+04.1f%%)", rh);
    }
    return r;
}

// The 4772 units behind channels 1 and 2 of a 5786: humidity in half percent, temperature in b2, b3.
ValueReading thUnit(const ValueBytes& b)
{
    ValueReading r;
    // Each half fails separately. The test must precede the conversion, which looks at the low
    // four bits of b[3] and would turn FF into a negative temperature.
    if (b[3] == 0xFF) {
        r.text = "(----℃-";
    } else {
        const float t = temperatureSignMagnitude(b[2], b[3]);
        r.temperature = t;
        r.text = formatText("(%+06.3f℃-", static_cast<double>(t));
    }
    if (b[1] == 0xFF) {
        r.text += "----%RH)";
    } else {
        r.humidity = b[1] * 0.5;
        r.text += formatText("%04.1f%%RH)", b[1] * 0.5);
    }
    return r;
}

// Expects the bare family code, so callers with a marked kind subtract kSensorMark first. An
// unknown kind returns a default reading, not the dashes of a failed sensor.
ValueReading sensorByKind(uint8_t kind, int modelCode, const ValueBytes& b)
{
    switch (kind) {
    case 0x10:
        return ds18s20(b);
    case 0x22:
        return twelveBit("(--S22--)(", b);
    case 0x28:
        return twelveBit("(--B20--)(", b);
    case 0x42:
        // The temporary string lives until the return expression ends, long enough for twelveBit
        // to copy it.
        return twelveBit(formatText("(-IO %02X-)(", b[2]).c_str(), b);
    case 0x1E:
    case 0x26:
        return ds2438(modelCode, b);
    case kItuThKind:
        return thUnit(b);
    default:
        return {};
    }
}

ValueReading ituTemperatureHumidity(int modelCode, const ValueBytes& b)
{
    ValueReading r;
    if (modelCode == 6281) {
        // On this model one missing byte fails the whole unit, unlike the branch below, where
        // temperature and humidity fail separately.
        if (b[0] == 0xFF || b[1] == 0xFF || b[3] == 0xFF)
            return textOnly(kFailedItu);
        const float t = temperatureSignMagnitude(b[2], b[3]);
        // Goes into the text alone, so no check sees it: b[0] = 30 shows as 5.0%.
        const float first = static_cast<float>(b[0] + 20) * 0.1f;
        r.temperature = t;
        r.humidity = b[1] * 0.5;
        r.text = formatText("%03.1f%%(%+4.1fc-%04.1f%%-%d)", static_cast<double>(first), static_cast<double>(t), b[1] * 0.5,
                        b[3] >> 4);
        return r;
    }
    if (b[1] == 0xFF && lastTwoFf(b))
        return textOnly(kFailedItu);
    if (lastTwoFf(b)) {
        r.text = "----";
    } else {
        const float t = temperatureSignMagnitude(b[2], b[3]);
        r.temperature = t;
        r.text = formatText("%+06.3f℃", static_cast<double>(t));
    }
    if (b[1] == 0xFF) {
        r.text += "(------%RH)";
    } else {
        r.humidity = b[1] * 0.5;
        r.text += formatText("(%+04.1f%%RH)", b[1] * 0.5);
    }
    return r;
}

}  // namespace

// Two's complement in steps of 1/16 degree: 0x0191 is 401 steps, +25.0625, and 0xFFF8 is -0.5. If
// the top five bits are not all ones the value is taken as positive and they are dropped, which is
// why impossibleValue looks at them again.
float temperature12(uint8_t lo, uint8_t hi)
{
    if ((hi & 0xF8) == 0xF8)
        return static_cast<float>(-0.0625 - (0xFFFF - (hi * 256 + lo)) * 0.0625);
    return static_cast<float>(((hi & 7) * 256 + lo) * 0.0625);
}

// The low three bits of lo are dropped, leaving steps of 1/32 degree: hi = 25, lo = 0x80 gives 800
// + 16 steps, +25.5, and 0xFF, 0xF8 gives -0.03125.
float temperature13(uint8_t lo, uint8_t hi)
{
    if (hi & 0x80)
        return static_cast<float>(-(((255 - hi) * 32) - (lo >> 3) + 32) * 0.03125);
    return static_cast<float>((hi * 32 + (lo >> 3)) * 0.03125);
}

// Bit 3 of hi is the sign and the 11 bits below it the magnitude, not two's complement: hi = 0x09,
// lo = 0x90 is -400 steps, -25.0. The upper four bits of hi are ignored, so callers can read other
// data from them.
float temperatureSignMagnitude(uint8_t lo, uint8_t hi)
{
    const int m = (hi & 7) * 256 + lo;
    return static_cast<float>((hi & 8) ? -m * 0.0625 : m * 0.0625);
}

// For example lo = 88, hi = 164 gives 200 / 500 = 0.4, about 34.7 %RH. The result is clamped to
// 0..100.
double humidity2438(uint8_t lo, uint8_t hi)
{
    const double rh = (static_cast<double>(lo + 112) / (hi + 336) - 0.2354) * 210.97046413502107;
    return rh <= 0 ? 0 : rh >= 100 ? 100 : rh;
}

ValueReading decodeSensorReading(uint8_t kind, int modelCode, const ValueBytes& b)
{
    if (allFf(b))
        return textOnly(kFailedSensor);
    return sensorByKind(kind, modelCode, b);
}

ValueReading decodeItuReading(uint8_t kind, int modelCode, const ValueBytes& b)
{
    ValueReading r;
    switch (kind) {
    case 0:
        if (lastTwoFf(b))
            return textOnly(kFailedItu);
        r.humidity = b[1] * 0.5;
        r.text = formatText("%+04.1f%%RH", b[1] * 0.5);
        return r;
    case 1:
        return ituTemperatureHumidity(modelCode, b);
    case 2: {
        if (lastTwoFf(b))
            return textOnly(kFailedItu);
        // Must come before the conversion, which would read this mark as 8192 degrees or more.
        if (b[2] == 0x80)
            return textOnly("--热电偶开路!--");
        const float t = static_cast<float>((b[2] * 256 + b[1]) * 0.25);
        r.temperature = t;
        r.text = formatText("%+06.2f℃", static_cast<double>(t));
        return r;
    }
    case 3:
    case 11: {
        if (lastTwoFf(b))
            return textOnly(kFailedItu);
        // b[2] is shared: its top three bits are the input number 0..7, the low bits the upper
        // part of the value. 0x61 with b[1] = 0x90 is input 3 at +25.0 for kind 3.
        const int input = b[2] >> 5;
        if ((b[2] & 0x10) && b[1] == 0xFF)
            return textOnly(formatText("CH%d --------", input));
        if (kind == 3) {
            const float t = temperatureSignMagnitude(b[1], b[2]);
            r.temperature = t;
            r.text = formatText("CH%d--%+06.3f℃", input, static_cast<double>(t));
            return r;
        }
        // Ten bits over a 5 V span: 1023 gives 5 V and, at 4 mA per volt, 20 mA.
        const int raw = (b[2] & 3) * 256 + b[1];
        const double v = raw * 5.0 / 1023;
        r.volts = v;
        r.milliamps = 4 * v;
        r.text = formatText("C%d- %4.3fV/%5.3fmA", input, v, 4 * v);
        return r;
    }
    case 4:
        if (lastTwoFf(b))
            return textOnly(kFailedItu);
        r.inputs = b[1];
        r.text = "(8  I)" + bits(b[1], 7, 4) + "--" + bits(b[1], 3, 0);
        return r;
    case 5:
        // FF in b[2] alone is a valid state with all eight outputs set; b[3] must be FF too for a
        // failure.
        if (lastTwoFf(b))
            return textOnly(kFailedItu);
        r.outputs = b[2];
        r.text = "(8O)" + bits(b[2], 7, 4) + "--" + bits(b[2], 3, 0);
        return r;
    case 6:
        if (lastTwoFf(b))
            return textOnly(kFailedItu);
        r.inputs = b[1] & 0x0F;
        r.outputs = b[2] & 0x0F;
        r.text = "(4  I)" + bits(b[1], 3, 0) + "--" + bits(b[2], 3, 0) + "(4O)";
        return r;
    default:
        return textOnly(formatText("%02X-%02X-%02X-%02XH", b[0], b[1], b[2], b[3]));
    }
}

ValueReading decodeMixedReading(uint8_t kind, int modelCode, const ValueBytes& b)
{
    // Tested before the kind, so an all-FF ITU unit shows the sensor dashes, not the shorter ITU
    // ones.
    if (allFf(b))
        return textOnly(kFailedSensor);
    if (isItuKind(kind))
        return decodeItuReading(kind, modelCode, b);
    if (isMarkedSensorKind(kind))
        return sensorByKind(static_cast<uint8_t>(kind - kSensorMark), modelCode, b);
    return textOnly(formatText("%02X-%02X-%02X-%02XH", b[0], b[1], b[2], b[3]));
}

namespace {

struct Range {
    double low;
    double high;
};

// What each kind can give: the data sheets' ranges of the 1-Wire families, the DS18S20's as its
// extended-resolution formula yields it at the ends (-55.25 at -55 with a full count, +125.75 at
// +125), and the ITU units' (a humidity is 0..100 %RH, a K thermocouple stops at +1372).
std::optional<Range> temperatureRange(uint8_t kind)
{
    switch (kind) {
    case 0x10: return Range{-55.25, 125.75};  // DS18S20
    case 0x22:                                // DS1822
    case 0x28:                                // DS18B20
    case 3:                                   // ITU 4774, eight DS18B20-type inputs
        return Range{-55, 125};
    case 0x42:  // DS28EA00
    case 0x1E:  // DS2437
    case 0x26:  // DS2438
        return Range{-40, 85};
    case 1:           // ITU 4772 temperature/humidity
    case kItuThKind:  // the 4772 units of a 5786
        return Range{-40, 125};
    case 2:  // ITU 4773 thermocouple
        return Range{0, 1372};
    default:
        return std::nullopt;
    }
}

// The DS2437 and DS2438 are left out because humidity2438 already clamps their result, so this
// check could not catch anything.
bool hasHumidityRange(uint8_t kind) { return kind == 0 || kind == 1 || kind == kItuThKind; }

std::string outside(double v, double low, double high, const char* unit)
{
    if (v >= low && v <= high)
        return {};
    return formatText("outside %+g..%+g %s", low, high, unit);
}

}  // namespace

// Returns the reason a decoded value cannot be right, or an empty string when nothing speaks
// against it. Failed readings are passed over, having no value to judge.
std::string impossibleValue(uint8_t kind, const ValueBytes& b, const ValueReading& r)
{
    if (isMarkedSensorKind(kind))
        kind = static_cast<uint8_t>(kind - kSensorMark);
    if (readingFailed(r))
        return {};
    // The 12-bit sensors extend the sign over bits 11..15; the DS18S20's high byte is the sign alone.
    const int signBits = b[1] & 0xF8;
    // Checked before the range, since a corrupted value can land inside it: 0x1191 decodes to
    // +25.0625 like 0x0191.
    if ((kind == 0x22 || kind == 0x28 || kind == 0x42) && signBits != 0 && signBits != 0xF8)
        return "sign bits disagree";
    if (kind == 0x10 && b[1] != 0 && b[1] != 0xFF)
        return "sign bits disagree";
    if (const auto range = temperatureRange(kind); range && r.temperature)
        if (std::string why = outside(*r.temperature, range->low, range->high, "℃"); !why.empty())
            return why;
    if (hasHumidityRange(kind) && r.humidity)
        return outside(*r.humidity, 0, 100, "%RH");
    return {};
}

// True when exactly one bit differs from the all-FF failure record. FF FF FF FE slips past allFf
// and would decode as -0.0625 on a DS18B20. All 32 ones give false.
bool nearFailureForm(const ValueBytes& b)
{
    int ones = 0;
    for (const uint8_t v : b)
        ones += __builtin_popcount(v);
    return ones == 31;
}

// Judged by the quantities, not the text, so the raw hex line of an unknown kind counts as failed
// too. A new kind must set at least one of these.
bool readingFailed(const ValueReading& r)
{
    return !r.temperature && !r.humidity && !r.volts && !r.milliamps && !r.inputs && !r.outputs;
}

}  // namespace rxq
