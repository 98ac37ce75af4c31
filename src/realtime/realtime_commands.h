#pragma once
// What the main window does for the real-time view: entering it, its four buttons, its paint.
#include "realtime/sample_cycles.h"

namespace rxq {

inline constexpr const char* kPictureSaveFailedText = "文件存盘错误!";
inline constexpr const char* kPictureSaveFailedCaption = "错误提示";
// "启 动" with no curve chosen: the sweep reads the bus and draws nothing.
inline constexpr const char* kNoCurveChosenText =
    "还没有选择要显示的曲线!\r\n请先按<参 数>, 在<曲线1:>至<曲线4:>中选择传感器, 按<确认>后再按<启 动>.";
inline constexpr const char* kHintCaption = "系统提示";

// "曲线已存盘: <path>".
std::string pictureSavedText(const std::string& startDirectory);

// Fixes the plot rectangle when the window is created. The background and the picture take the
// client area as it is at the time: the window may learn its frame only once it is shown.
void placeRealTimeView(RealTimeView& view, const ui::Rect& client);

// Switches to the view for the current module (a different module than last time clears the
// slots and goes back to channel 0); the caller repaints.
void enterRealTimeView(RealTimeContext& rt);
// The program's own repaint of the view: clears the plot and every curve, makes the buttons anew.
void paintRealTime(RealTimeContext& rt, ui::MainWindow& w);

void startSweep(RealTimeContext& rt, ui::MainWindow& w);      // "启 动"
void editCurveSettings(RealTimeContext& rt, ui::MainWindow& w);  // "参 数"
// "退 出": sampling stops and the buttons go; the caller restores the menu and the map.
void leaveRealTimeView(RealTimeContext& rt, ui::MainWindow& w);
void saveCurvePictureCommand(RealTimeContext& rt, ui::MainWindow& w);  // "曲线存盘"

}  // namespace rxq
