#pragma once
// The sensor list file "model%02d.txt" of a module: per channel a header, and per sensor its
// index, the module's number and its 64-bit ID, read afresh from the module while the file is
// written. The text is a pure function; the procedure re-reads each channel and replaces the file
// only once the new one is complete.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_state.h"
#include "modules/module_table.h"
#include "ui/desktop.h"

namespace rxq {

using IdRecord = std::array<uint8_t, 8>;

inline constexpr std::string_view kExportSeparator = "\r\n --------------------------------------\r\n";

// The channels written for a type code: 128, 131, 134 all eight, 130 channel 0, others none.
std::vector<int> exportedChannels(int typeCode);
// "model%02d.txt" with the address in decimal.
std::string exportFileName(uint8_t address);
// "\r\n Model addr:%02dH, ch:%d, num:%d" (the address in decimal, as the file has always had it).
std::string exportChannelHeader(uint8_t address, int channel, int count);
// "%02d(%02d)->" (or "%02d(--)->" without loaded numbers), the eight bytes as "%02X ", CR LF.
std::string exportSensorLine(const ModuleRecord& module, int channel, int index, const IdRecord& id);
// How many sensors of a channel the file lists: the module's count, capped at the tables.
int exportedSensorCount(const ModuleRecord& module, int channel);

// The whole file for the IDs of each channel (ids[ch] holds exportedSensorCount records).
std::string sensorListText(const ModuleRecord& module, const std::array<std::vector<IdRecord>, kChannels>& ids);

// The `count` IDs of an &AAn reply of `bytesRead` bytes in `buffer`, the reply starting at
// `replyOffset`; nothing when the reply is too short to hold them all.
std::optional<std::vector<IdRecord>> idsFromReply(std::span<const uint8_t> buffer, int bytesRead, int replyOffset,
                                                  int count);

struct ChannelIds {
    int result = 0;  // 0, or the exchange's negative result (a short reply counts as kNoReply)
    std::vector<IdRecord> ids;
};
// Re-reads the IDs of one channel with &AAn (no exchange for a channel without sensors).
ChannelIds readChannelIds(LinkContext& link, const ModuleRecord& module, int channel);

// Modules whose channels carry ID-listed sensors. A 6183 reports its digital IO bytes where other
// modules report unit counts, and ITU modules list units, not sensors: neither has a sensor list.
bool hasSensorChannels(const ModuleRecord& module);

enum class ExportFailure { None, NotExported, NoSensorChannels, FileHandle, WriteHeader, WriteInfo, NoAnswer, LinkLost };

inline constexpr std::string_view kNoSensorChannelsText = "此模块无传感器通道!";

struct ExportReport {
    ExportFailure failure = ExportFailure::None;
    std::string path;  // the file written (or that would have been)
};

// Writes the file of `module` into `directory`. On any failure the previous file stays as it was.
ExportReport writeSensorList(LinkContext& link, const ModuleRecord& module, const std::string& directory);

// The notice of a failure and its caption; empty text for None and NotExported.
struct ExportNotice {
    std::string_view text;
    std::string_view caption;
    ui::Icon icon = ui::Icon::None;
};
ExportNotice exportFailureNotice(ExportFailure failure);

// The save button of the data display: for modules of type 128..134 or model 6184, under the wait
// cursor, into the start directory; every failure is shown here.
void exportSensorList(ui::Desktop& desktop, LinkContext& link, const ModuleRecord& module, const std::string& directory);

}  // namespace rxq
