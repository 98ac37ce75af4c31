#pragma once
// Dialog 1009: the bus search one address per 10 ms tick of timer 101, the progress shown as it
// goes, and the parameter read of every module found, after the last address or a stop.
#include <string>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr int kSearchTimer = 101;
inline constexpr int kSearchEndedAutomatically = 101;
inline constexpr int kSearchEndedByStop = 301;

inline constexpr const char* kRetryCaption = "系统提示";

// " %02X" and " %02d" of edits 302 and 303.
std::string searchAddressText(int address);
std::string searchFoundText(int found);
// "%d 号模块参数未读取完毕,是否再试一次?" with the address in decimal.
std::string retryQuestionText(uint8_t address);

// Runs the dialog modally; 101 after the automatic end, 301 after stop or close.
int runSearchDialog(ui::Desktop& desktop, LinkContext& link, ModuleTable& table);

}  // namespace rxq
