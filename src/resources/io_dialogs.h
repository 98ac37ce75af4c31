#pragma once
// Templates of the IO dialogs with their control ids: 117 (the 6183's digital inputs and
// outputs), 147 (the IO test of the 6184), 158 (an ITU unit's outputs), 165 (an ITU unit's address
// and offset).
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kDioDialog = 117;
inline constexpr int kDioFirstOutputBox = 1092;  // 1092..1099 "通道0".."通道7": output i is on
inline constexpr int kDioOutputHex = 1101;       // read-only, the output byte
inline constexpr int kDioInputHex = 1103;        // read-only, the input byte
inline constexpr int kDioFirstLamp = 1300;       // 1300..1307: input i is on
inline constexpr int kDioNormalMode = 1210;      // "正常模式"
inline constexpr int kDioPatrolMode = 1211;      // "巡检模式"
inline constexpr int kDioRefresh = 1090;         // default button "刷    新"
inline constexpr int kDioExit = 1091;            // "退   出"

inline constexpr int kIoTestDialog = 147;
inline constexpr int kIoTestFirstChannel = 1024;  // 1024..1031 "CH0".."CH7"
inline constexpr int kIoTestList = 146;           // one line per unit
inline constexpr int kIoTestOn = 142;             // "ON  <0>"
inline constexpr int kIoTestOff = 143;            // "OFF<1>"
inline constexpr int kIoTestSet = 144;            // "设  定"
inline constexpr int kIoTestExit = 145;           // "退  出"

inline constexpr int kItuOutputDialog = 158;
inline constexpr int kItuOutputHex = 1422;       // read-only, the output byte
inline constexpr int kItuOutputFirstBox = 1423;  // 1423..1430: bit 0..7, checked is a 1 bit
inline constexpr int kItuOutputSet = 1420;       // default button "设    定"
inline constexpr int kItuOutputExit = 1421;      // "退    出"

inline constexpr int kItuSettingsDialog = 165;
inline constexpr int kItuChannel = 602;      // read-only
inline constexpr int kItuOldAddress = 603;
inline constexpr int kItuNewAddress = 604;
inline constexpr int kItuOffset = 605;       // read-only, the offset with its sign
inline constexpr int kItuOffsetBar = 606;    // vertical scroll bar
inline constexpr int kItuConfirm = 600;      // default button "确认"
inline constexpr int kItuExit = 601;         // "退出"

ui::DialogTemplate dioDialogTemplate();
ui::DialogTemplate ioTestDialogTemplate();
ui::DialogTemplate ituOutputDialogTemplate();
ui::DialogTemplate ituSettingsDialogTemplate();

}  // namespace rxq::resources
