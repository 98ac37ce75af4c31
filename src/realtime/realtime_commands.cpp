/*
 * Carries out the real-time view's commands on one shared context. Entering sets the sweep length
 * and the mode flag, starting arms the refresh timer, and both editing and leaving stop it.
 * Editing doesn't arm it again, so sampling resumes only through startSweep.
 */
#include "realtime/realtime_commands.h"

#include <algorithm>
#include <filesystem>

#include "realtime/curve_dialog.h"
#include "realtime/humidity_dialog.h"
#include "realtime/picture_export.h"
#include "realtime/view_paint.h"

namespace rxq {

void placeRealTimeView(RealTimeView& view, const ui::Rect& client)
{
    view.plot = plotRectFor(client);
}

void enterRealTimeView(RealTimeContext& rt)
{
    CurveSettings& s = rt.curves;
    // A width of 600 and a step of 2 give 300 samples; a step of 0 or less gives 0 and avoids the
    // division.
    rt.view.samplesPerSweep = s.sampleStep > 0 ? s.plotWidth / s.sampleStep : 0;
    rt.realTimeMode = true;
    if (rt.modules.currentModule != rt.view.lastRealTimeModule) {
        // Only the flag is raised here; the slots themselves are cleared when the curve dialog
        // next fills its controls.
        s.curvesReset = 1;
        s.curveChannel = 0;
        rt.view.lastRealTimeModule = rt.modules.currentModule;
    }
}

void paintRealTime(RealTimeContext& rt, ui::MainWindow& w)
{
    paintRealTimeView(w, rt.view, rt.curves, rt.modules.current(), rt.units);
}

std::string pictureSavedText(const std::string& startDirectory)
{
    return "曲线已存盘: " + (std::filesystem::path(startDirectory) / kPictureFileName).string();
}

void startSweep(RealTimeContext& rt, ui::MainWindow& w)
{
    // The sweep runs all the same (each tick asks the module), but without a curve it draws nothing:
    // say which setting that is. The humidity module draws both its channels unless told otherwise.
    const auto& slots = rt.curves.curveSensor;
    if (!isHumidityIoModule(rt.modules.current()) &&
        std::all_of(slots.begin(), slots.end(), [](int s) { return s == kSlotOff; }))
        rt.desktop.message({kNoCurveChosenText, kHintCaption, ui::Icon::Information, ui::Buttons::Ok});
    // The index goes back to 0 and the view is repainted before the timer is set, so the first
    // tick starts on a fresh plot.
    rt.view.sampleIndex = 0;
    w.paintNow();
    w.setTimer(kRefreshTimer, rt.curves.periodMs());
}

void editCurveSettings(RealTimeContext& rt, ui::MainWindow& w)
{
    rt.view.sampleIndex = 0;
    // Stopped before a dialog opens, so no timer tick runs a sample while the settings are being
    // changed.
    w.killTimer(kRefreshTimer);
    const ModuleRecord& m = rt.modules.current();
    if (isTemperatureCapable(m))
        runCurveDialog(rt);
    if (isHumidityIoModule(rt.modules.current()))
        runHumidityDialog(rt.desktop, rt.curves);
    w.paintNow();
}

void leaveRealTimeView(RealTimeContext& rt, ui::MainWindow& w)
{
    w.killTimer(kRefreshTimer);
    rt.realTimeMode = false;
    // The buttons are removed only if they are shown.
    if (rt.view.buttonsShown)
        setRealTimeButtons(w, rt.view, false);
}

void saveCurvePictureCommand(RealTimeContext& rt, ui::MainWindow& w)
{
    {
        ui::WaitCursor wait(rt.desktop);
        const int result = saveCurvePicture(w.canvas(), w.clientRect(), rt.desktop.screenWidth(),
                                            rt.desktop.screenHeight(), rt.link.state.startDirectory);
        // Every failure code leads to the same message. The beep sounds either way, after the
        // failure message but before the success message.
        if (result != kPictureSaved)
            rt.desktop.message({kPictureSaveFailedText, kPictureSaveFailedCaption, ui::Icon::None, ui::Buttons::Ok});
        rt.desktop.beep(ui::BeepKind::Warning);
        if (result == kPictureSaved)
            rt.desktop.message({pictureSavedText(rt.link.state.startDirectory), kHintCaption, ui::Icon::Information,
                                ui::Buttons::Ok});
    }
}

}  // namespace rxq
