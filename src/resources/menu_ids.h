#pragma once
// Command numbers of the main window: menu 1004 and the buttons of the real-time view.
namespace rxq::resources {

inline constexpr int kMainMenu = 1004;

inline constexpr int kCmdCommSettings = 100;  // 通讯: link settings
inline constexpr int kCmdSearch = 101;        // 查找: bus search
inline constexpr int kCmdParams = 102;        // 参数: module parameters
inline constexpr int kCmdData = 103;          // 数据: data display
inline constexpr int kCmdReserved104 = 104;   // names no menu item; the menu rules still touch it
inline constexpr int kCmdRealTime = 105;      // 实时: real-time view
inline constexpr int kCmdTerminal = 106;      // 终端: terminal
inline constexpr int kCmdReset = 107;         // 复位: module reset
inline constexpr int kCmdExit = 108;          // 退出: exit
inline constexpr int kCmdDigitalIo = 109;     // 开入开出: digital IO
inline constexpr int kCmdBackupSave = 110;    // 备份: the map's modules saved to a file
inline constexpr int kCmdBackupCompare = 111; // 比较: the bus compared with a file

// Buttons of the real-time view.
inline constexpr int kCmdRealTimeStart = 1200;
inline constexpr int kCmdRealTimeParams = 1201;
inline constexpr int kCmdRealTimeExit = 1202;
inline constexpr int kCmdRealTimeSave = 1203;

}  // namespace rxq::resources
