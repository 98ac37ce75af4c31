#pragma once
// Dialog 1009 "搜索模块...": start and stop, the address being probed and the count found.
#include "ui/dialog_template.h"

namespace rxq::resources {

inline constexpr int kSearchDialog = 1009;
inline constexpr int kSearchStart = 300;    // default button "开始"
inline constexpr int kSearchStop = 301;     // "停止"
inline constexpr int kSearchAddress = 302;  // read-only: the address just probed, " %02X"
inline constexpr int kSearchFound = 303;    // read-only: modules found, " %02d"

ui::DialogTemplate searchDialogTemplate();

}  // namespace rxq::resources
