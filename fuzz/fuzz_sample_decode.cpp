// The real-time view's sample decode on any reply: byte 0 the mode (bit 0 set: humidity), byte 1
// the units the channel reports, byte 2 the sample index, bytes 3..6 the four slots (0xFF: off,
// else the position), then a piece with the channel's kind bytes; the rest is the reply.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "check.h"
#include "byte_reader.h"
#include "realtime/sample_decode.h"

using fuzz::check;

namespace {

void checkReadings(const rxq::SampleReadings& r, const rxq::CurveSettings& s, const rxq::PlotRect& plot)
{
    for (size_t i = 0; i < r.size(); ++i) {
        check(r[i].active == (s.curveSensor[i] != rxq::kSlotOff) || i >= 2);
        if (!r[i].active)
            continue;
        check(!r[i].text.empty());
        check(r[i].y >= plot.plotBottom - s.plotHeight && r[i].y <= plot.plotBottom);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in({data, size});
    rxq::CurveSettings s;
    s.showTemperature = (in.byte() & 1) ? 0 : 1;
    const int units = in.byte();
    const int sampleIndex = in.byte();
    for (int& slot : s.curveSensor) {
        const uint8_t b = in.byte();
        slot = b == 0xFF ? rxq::kSlotOff : b;
    }
    std::array<uint8_t, rxq::kUnitsPerChannel> kinds{};
    const auto k = in.piece();
    std::copy_n(k.begin(), std::min(k.size(), kinds.size()), kinds.begin());
    const auto reply = in.rest();
    const rxq::PlotRect plot;
    std::array<float, rxq::kCurveSlots> last{};
    const auto sensor = rxq::decodeSensorSample(reply, kinds, units, s, plot, sampleIndex, last);
    for (size_t i = 0; i < rxq::kCurveSlots; ++i)
        check(sensor[i].active == (s.curveSensor[i] != rxq::kSlotOff));
    checkReadings(sensor, s, plot);
    checkReadings(rxq::decodeItuSample(reply, kinds, units, s, plot), s, plot);
    const auto humidity = rxq::decodeHumidityModuleSample(reply, s, plot);
    for (size_t i = 2; i < rxq::kCurveSlots; ++i)
        check(!humidity[i].active);
    return 0;
}
