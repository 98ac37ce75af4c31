#pragma once
// The operator texts the IO dialogs share.
namespace rxq {

inline constexpr const char* kIoCaption = "系统提示";
inline constexpr const char* kNoAnswerText = "模块未应答，请重试一次!";
inline constexpr const char* kWrongAnswerText = "模块应答错误，请重试一次!";
inline constexpr const char* kOutputFailedText = "输出失败,请重试一次!";
inline constexpr const char* kNoSensorsText = "无传感器!";
inline constexpr const char* kListingFailedText = "ID读取失败,请重试一次!";

}  // namespace rxq
