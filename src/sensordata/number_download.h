#pragma once
// Downloading the new numbers of a channel into the module, one /AAn frame per sensor (^AAn on a
// mixed module). The module takes them after a reset, so a successful download from the data
// display hands over to the main window's reset command.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/link_state.h"
#include "modules/module_table.h"
#include "sensordata/sensor_tables.h"
#include "ui/desktop.h"

namespace rxq {

inline constexpr int kNumberFrameLength = 7;
inline constexpr int kRefusedEntryResends = 3;  // a refused entry is sent again at most this often
inline constexpr int kAfterEntryPauseMs = 20;

inline constexpr std::string_view kDownloadQuestion = "确定要下载新编码？";
inline constexpr std::string_view kDownloadUnchangedQuestion = "是否要下载未作该修改的编码?";
inline constexpr std::string_view kDownloadItuChannel = "此版本软件暂不支持 RXQ6245/6 ITU通道下载功能!";
inline constexpr std::string_view kDownloadDone = "下载成功!,新编码须复位后才可生效!";
inline constexpr std::string_view kDownloadFailed = "下载失败!,请重新下载!";
inline constexpr std::string_view kNoSensors = "无传感器!";

// '^' on a 6245 or 6246 module, '/' otherwise.
char numberLead(const ModuleRecord& module);
// lead, address digits, channel digit, kNumberOffset + index, the number code, CR.
CommandFrame numberFrame(char lead, uint8_t address, int channel, int index, uint8_t code);
// The code of each of the first `count` sensors (kNoChangeCode: not sent).
std::vector<uint8_t> numberCodes(const SensorTables& tables, int count, bool downloadUnchanged);

enum class DownloadFailure { None, NoSensors, NoAnswer, LinkLost, Refused };

struct DownloadedEntry {
    int index = 0;
    uint8_t number = 0;
};

struct DownloadReport {
    DownloadFailure failure = DownloadFailure::None;
    std::vector<DownloadedEntry> accepted;  // in the order sent
    int failedIndex = -1;                   // the entry that got no answer, or was refused every time
    int result() const { return failure == DownloadFailure::None ? 0 : 1; }
};

// Sends every code that is not kNoChangeCode for channel `channel` of `module`. The echo offset
// is that of the 7-byte frame for the whole download and the short frames' again on every path.
// A refused entry is sent again up to kRefusedEntryResends times, then the download fails there.
DownloadReport sendNumberCodes(LinkContext& link, const ModuleRecord& module, int channel,
                               std::span<const uint8_t> codes);

// The selected channel's changed numbers; "无传感器!" when the channel has none.
DownloadReport downloadNumbers(ui::Desktop& desktop, LinkContext& link, const ModuleRecord& module,
                               const SensorTables& tables);

// "下载失败!,请重新下载!", with the refused sensor on a second line when one was refused.
std::string downloadFailedText(const DownloadReport& report);

// The download button after the refresh is stopped: the two questions, the ITU channel notice of
// mixed modules, the download and its notices. On success posts the reset command to the main
// window and returns true: the data display then ends with 1074.
bool numbersDownloadButton(ui::Desktop& desktop, LinkContext& link, const ModuleRecord& module, SensorTables& tables);

}  // namespace rxq
