#pragma once
// Dialog 111 "数据显示": the units of one module's channels with their IDs and live values.
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kDataDisplayDialog = 111;
inline constexpr int kDataChannel0 = 1024;     // 1024..1031 "CH0".."CH7"
inline constexpr int kDataChannelAll = 1032;   // "ALL"
inline constexpr int kDataPeriod0 = 1040;      // 1040..1042 "0.5 s", "1.5 s", "3.0 s"
inline constexpr int kDataRefreshStart = 1043; // default button "刷新启动"
inline constexpr int kDataRefreshStop = 1044;  // "刷新停止"
inline constexpr int kDataSave = 1330;         // "存盘"
inline constexpr int kDataExit = 1023;         // "退  出"
inline constexpr int kDataSortSettings = 1310; // "排序参数..."
inline constexpr int kDataNumberSet = 1070;    // "编号设定"
inline constexpr int kDataNumberCancel = 1071; // "编号取消"
inline constexpr int kDataNumberDownload = 1074;  // "编号下载"
inline constexpr int kDataIndexEdit = 1073;    // read-only: index of the selected line
inline constexpr int kDataNumberEdit = 1072;   // the new number
inline constexpr int kDataIdList = 1020;
inline constexpr int kDataValueList = 1021;
inline constexpr int kDataChannelMark0 = 1410;  // 1410..1417: red connector under CH0..CH7
inline constexpr int kDataItuMark0 = 1279;      // 1279..1286: blue connector, same places

ui::DialogTemplate dataDisplayDialogTemplate();

}  // namespace rxq::resources
