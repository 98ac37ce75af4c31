// The real-time view's three sample cycles (a sensor channel, an ITU channel, the 6183's humidity)
// over the serial path, with a far end that answers every #AAc with the next piece of the input:
// the reply, sliced after the echo as far as it came, reaches the decoders whatever its length, and
// each cycle ends with one sample step drawn, without a reply, or with the link lost. Layout: flags
// byte (bit 0: echo, bit 1: end rule, bit 2: humidity shown), the module as in fuzz_unit_listing,
// the plotted channel (0..9: 8 and 9 are none), eight unit kinds repeated over the channel, the four
// curve slots (a position 0..63, or off with bit 7), then the answers: a delay in ms and a piece each.
// Each cycle runs while the input lasts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "byte_reader.h"
#include "check.h"
#include "fresh_each_run.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "realtime/sample_cycles.h"
#include "sensordata/sensor_tables.h"
#include "ui/canvas.h"
#include "ui/desktop.h"
#include "unit_module.h"

using fuzz::check;

namespace {

// Draws nothing: the cycles' drawing is not what is fuzzed here.
class NullCanvas final : public ui::Canvas {
public:
    int width() const override { return 800; }
    int height() const override { return 600; }
    void fillRect(const ui::Rect&, ui::Color) override {}
    void rectangle(const ui::Rect&, ui::Color, ui::Color) override {}
    void line(int, int, int, int, ui::Color) override {}
    void text(int, int, std::string_view, ui::Color) override {}
    void drawImage(int, int, const ui::Image&) override {}
    ui::Color pixel(int, int) const override { return {}; }
    ui::Image readRect(const ui::Rect&) const override { return {}; }
};

// Answers every message box with Ok and counts them.
class QuietDesktop final : public ui::Desktop {
public:
    int messages = 0;
    int runModal(const ui::DialogTemplate&, ui::DialogProc) override { return 0; }
    ui::Answer message(const ui::MessageBox&) override
    {
        ++messages;
        return ui::Answer::Ok;
    }
    void beep(ui::BeepKind) override {}
    void pushWaitCursor() override {}
    void popWaitCursor() override {}
    int screenWidth() const override { return 1280; }
    int screenHeight() const override { return 1024; }
    ui::MainWindow* mainWindow() override { return nullptr; }
    void showWait(std::string_view) override {}
    void endWait() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    rxq::ModuleTable* const table = &fuzz::freshEachRun<rxq::ModuleTable>();
    table->slots[0] = fuzz::unitModule(input);
    table->slots[0].address = 0x01;
    table->moduleCount = 1;
    table->currentModule = 0;
    rxq::SensorTables* const units = &fuzz::freshEachRun<rxq::SensorTables>();
    const int channel = input.byte() % 10;
    std::array<uint8_t, 8> kinds{};
    for (uint8_t& kind : kinds)
        kind = input.byte();
    if (channel < rxq::kChannels)
        for (size_t i = 0; i < units->sensorKind[0].size(); ++i)
            units->sensorKind[static_cast<size_t>(channel)][i] = kinds[i % kinds.size()];

    rxq::CurveSettings curves;
    curves.curveChannel = channel;
    curves.showTemperature = flags & 4 ? 0 : 1;
    for (int& slot : curves.curveSensor) {
        const uint8_t b = input.byte();
        slot = b & 0x80 ? rxq::kSlotOff : b % rxq::kUnitsPerChannel;
    }

    fuzz::InputSerialLink serial(input, flags & 1, 600);
    if (!serial.open(flags & 1, flags & 2))
        return 0;

    rxq::RealTimeView& view = fuzz::freshEachRun<rxq::RealTimeView>();
    bool realTimeMode = true;
    QuietDesktop desktop;
    NullCanvas canvas;
    rxq::RealTimeContext rt{desktop, serial.link, *table, *units, curves, view, realTimeMode};
    using Cycle = int (*)(rxq::RealTimeContext&, ui::Canvas&);
    for (const Cycle cycle : {&rxq::runSensorCycle, &rxq::runItuCycle, &rxq::runHumidityModuleCycle}) {
        if (input.empty())
            break;  // silent for good from here: as whileInputLasts (byte_reader.h) says
        const int before = view.sampleIndex;
        const int result = cycle(rt, canvas);
        check(result == rxq::kCycleDone || result == rxq::kCycleNoReply || result == rxq::kCycleLinkLost);
        check(view.sampleIndex == before + (result == rxq::kCycleDone ? 1 : 0));
        if (result == rxq::kCycleLinkLost)
            break;
    }
    check(desktop.messages <= 1);  // only the humidity cycle says that nothing came
    // Whatever came, a sample drawn lies inside the plot (0: that slot never drew).
    for (const int y : view.curveY)
        check(y == 0 || (y >= view.plot.plotTop && y <= view.plot.plotBottom));
    rxq::closeSerialLink(serial.link);
    return 0;
}
