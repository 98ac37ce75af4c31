#pragma once
// Dialog 1009: the bus search one address per 10 ms tick of timer 101, the progress shown as it
// goes, and the parameter read of every module found, after the last address or a stop.
#include <cstdint>
#include <string>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr int kSearchTimer = 101;
inline constexpr int kSearchEndedAutomatically = 101;
inline constexpr int kSearchEndedByStop = 301;

inline constexpr const char* kRetryCaption = "系统提示";

// Beside the template's controls, below them: how far the search has come and the time left.
inline constexpr int kSearchProgressBar = 304;
inline constexpr int kSearchProgressText = 305;
inline constexpr int kSearchAddressCount = 256;

// Dialog 1009 with the progress bar and its line added under the buttons.
ui::DialogTemplate searchDialogWithProgress();
// The time left when `probed` of `total` addresses took elapsedMs: their average pace onwards.
int searchTimeLeftMs(int probed, int64_t elapsedMs, int total = kSearchAddressCount);
// "已到 5AH, 约剩 41 秒".
std::string searchProgressLine(int address, int leftMs);
// "正在读取模块参数: 3/11".
std::string readProgressLine(int slot, int count);

// " %02X" and " %02d" of edits 302 and 303.
std::string searchAddressText(int address);
std::string searchFoundText(int found);
// "%d 号模块参数未读取完毕,是否再试一次?" with the address in decimal.
std::string retryQuestionText(uint8_t address);

// Runs the dialog modally; 101 after the automatic end, 301 after stop or close.
int runSearchDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table);

}  // namespace rxq
