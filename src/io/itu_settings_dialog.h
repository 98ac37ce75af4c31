#pragma once
// Dialog 165: a new bus address for the ITU 4772 or 4773 the data display has selected, and the
// offset correction of a 4772. Both take effect once the module has been reset.
#include <cstdint>

namespace rxq {

struct IoContext;

inline constexpr int kItuSettingsSent = 600;
inline constexpr int kItuSettingsLeft = 601;

enum class ItuDownload { Address = 0, OffsetOnly = 1 };
inline constexpr int kItuDownloadLinkLost = 2;

// Address mode: moves the unit from oldAddress to newAddress (when they differ), then gives a 4772
// the offset code at its new address. Offset mode: the offset code at oldAddress. 0, 1 when a
// step was not answered with "!", kItuDownloadLinkLost when the link went. The normal reply
// offset is in force afterwards.
int downloadItuSettings(IoContext& cx, ItuDownload mode, uint8_t moduleAddress, int oldAddress, int newAddress,
                        uint8_t offsetCode);

// Runs dialog 165 on the unit of selectedChannel and selectedItuIndex of the current module:
// 600 after "确认", 601 when left without sending.
int runItuSettingsDialog(IoContext& cx);

}  // namespace rxq
