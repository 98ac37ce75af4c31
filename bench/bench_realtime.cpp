// The real-time view on the window's own canvas (a QImage, Qt offscreen): one full repaint, one
// sample step of four curves, the canvas read back in one step against the same rectangle read
// pixel by pixel, and the whole picture export against writing its bytes once. Prints; never fails.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>

#include "realtime/bmp_encoder.h"
#include "realtime/picture_export.h"
#include "realtime/sample_cycles.h"
#include "realtime/view_paint.h"
#include "ui/qt/qt_canvas.h"

namespace {

using namespace rxq;
using Clock = std::chrono::steady_clock;

template <class F>
double microsecondsPerRun(int runs, F&& f)
{
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        f(i);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

// The same picture as readRect gives, one pixel() call at a time.
ui::Image perPixel(const ui::Canvas& c, const ui::Rect& r)
{
    ui::Image out(r.width(), r.height());
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            out.set(x, y, ui::argb(c.pixel(r.left + x, r.top + y)));
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ui::qt::QtCanvas canvas(800, 578, QApplication::font(), [] {});
    const ui::Rect client{0, 0, canvas.width(), canvas.height()};
    CurveSettings s;
    s.curvesReset = 0;
    s.curveSensor = {0, 1, 2, 3};
    ModuleRecord m;
    m.typeCode = 0x80;
    m.modelCode = 5586;
    SensorTables t;
    RealTimeView view;
    view.plot = plotRectFor(client);

    const double repaint = microsecondsPerRun(200, [&](int) { drawRealTimeView(canvas, client, view.plot, s, m, t); });
    std::printf("full repaint of the view      %9.1f us  (target under 2000 us)\n", repaint);

    std::vector<uint8_t> reply{'>', 0, 0, 0, 0};
    for (int p = 0; p < 4; ++p)
        reply.insert(reply.end(), {uint8_t(0x40 + 16 * p), 0x01, 0x4B, 0x46});
    reply.push_back(0x0D);
    std::array<uint8_t, kUnitsPerChannel> kinds{};
    kinds.fill(0x28);
    const double step = microsecondsPerRun(3000, [&](int i) {
        view.sampleIndex = i % 300;
        const SampleReadings r = decodeSensorSample(reply, kinds, 4, s, view.plot, view.sampleIndex, view.lastTemperature);
        drawSampleStep(canvas, r, s, view);
    });
    std::printf("one sample step, four curves  %9.1f us\n", step);

    // The canvas read-back: one readRect against the same rectangle read pixel by pixel.
    const ui::Rect area = pictureArea(client, 1920, 1080);
    const double bulk = microsecondsPerRun(20, [&](int) { (void)canvas.readRect(area); });
    const double single = microsecondsPerRun(3, [&](int) { (void)perPixel(canvas, area); });
    std::printf("canvas read-back %dx%d: one read %9.1f us, per pixel %9.1f us: %.0f times faster "
                "(goal at least 100)\n",
                area.width(), area.height(), bulk, single, single / bulk);

    // The whole export (read, encode, write a temporary file, rename) against writing the same
    // bytes once to a file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rxq-bench-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> bytes = encodeBmp(canvas.readRect(area));
    const double exportUs = microsecondsPerRun(
        20, [&](int) { (void)saveCurvePicture(canvas, client, 1920, 1080, dir.string()); });
    const std::string plain = (dir / "plain.bmp").string();
    const double writeUs = microsecondsPerRun(20, [&](int) {
        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        (void)writePictureParts(fd, bytes);
        ::close(fd);
    });
    std::printf("picture export, %zu bytes: whole export %9.1f us, writing the bytes once %9.1f us: %.2f times "
                "(goal at most 2)\n",
                bytes.size(), exportUs, writeUs, exportUs / writeUs);
    std::filesystem::remove_all(dir);
    return 0;
}
