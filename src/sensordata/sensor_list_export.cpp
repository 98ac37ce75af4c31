/*
 * Reads the sensor IDs of a module channel by channel and writes them to a text file named after
 * its address. The module is checked first, then each channel gets a header, one request for its
 * IDs and one line per sensor. Everything goes to a temporary file that replaces the old list only
 * after the last channel, so a failed exchange or write leaves the earlier list in place. The
 * outcome is carried in a report, which the outermost function turns into a message.
 */
#include "sensordata/sensor_list_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "link/commands.h"
#include "link/exchange.h"
#include "sensordata/id_records.h"
#include "sensordata/numbering.h"
#include "sensordata/sensor_tables.h"

namespace rxq {

namespace {

constexpr int kIdsStart = 5;  // lead, address, channel digit, ':'

// The new file beside the old one, renamed over it once complete.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string path) : path_(std::move(path)), temporary_(path_ + ".tmp")
    {
        // A leftover temporary file is emptied and reused. O_NOFOLLOW makes the open fail if that
        // name is a symbolic link.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    ~ReplacingFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Every early return in writeSensorList relies on this to discard the partial file.
        if (!committed_)
            ::unlink(temporary_.c_str());
    }
    // A copy would close the same descriptor and remove the same temporary file a second time.
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool opened() const { return fd_ >= 0; }
    bool write(std::string_view text)
    {
        while (!text.empty()) {
            // A write may take only part of the text, so the loop continues with the rest.
            const ssize_t done = ::write(fd_, text.data(), text.size());
            if (done <= 0)
                return false;
            text.remove_prefix(static_cast<size_t>(done));
        }
        return true;
    }
    bool commit()
    {
        // The data is synced before the rename, so the final name does not come to refer to
        // content still waiting to be written. The file is closed even when the sync failed.
        const bool synced = ::fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        // Stops the destructor from closing the descriptor again.
        fd_ = -1;
        committed_ = synced && closed && std::rename(temporary_.c_str(), path_.c_str()) == 0;
        return committed_;
    }

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

// An empty result means that the type has no list to export; writeSensorList then stops before it
// creates a file.
std::vector<int> exportedChannels(int typeCode)
{
    if (typeCode == 128 || typeCode == 131 || typeCode == 134)
        return {0, 1, 2, 3, 4, 5, 6, 7};
    if (typeCode == 130)
        return {0};
    return {};
}

std::string exportFileName(uint8_t address)
{
    char name[32];
    // The address is printed in decimal with at least two digits: 1 gives model01.txt and 100
    // gives model100.txt.
    std::snprintf(name, sizeof name, "model%02d.txt", address);
    return name;
}

std::string exportChannelHeader(uint8_t address, int channel, int count)
{
    char text[64];
    std::snprintf(text, sizeof text, "\r\n Model addr:%02dH, ch:%d, num:%d", address, channel, count);
    return text;
}

// Index 3 with module number 12 starts the line with "03(12)->", or with "03(--)->" while the
// numbers are not loaded. The number comes from the module record, so edits not yet downloaded do
// not appear.
std::string exportSensorLine(const ModuleRecord& module, int channel, int index, const IdRecord& id)
{
    char head[32];
    if (module.numbersLoaded)
        std::snprintf(head, sizeof head, "%02d(%02d)->", index,
                      module.sensorNumbers[static_cast<size_t>(std::clamp(channel, 0, kChannels - 1))]
                                          [static_cast<size_t>(std::clamp(index, 0, kMaxNumbersPerChannel - 1))]);
    else
        std::snprintf(head, sizeof head, "%02d(--)->", index);
    return head + idHex(id, " ") + "\r\n";
}

int exportedSensorCount(const ModuleRecord& module, int channel)
{
    return numberedSensorCount(module, channel);
}

std::string sensorListText(const ModuleRecord& module, const std::array<std::vector<IdRecord>, kChannels>& ids)
{
    std::string text;
    for (int ch : exportedChannels(module.typeCode)) {
        const std::vector<IdRecord>& records = ids[static_cast<size_t>(ch)];
        // Bounded by the records actually supplied: a count of 5 with 3 records gives "num:3" and
        // three lines.
        const int n = std::min(exportedSensorCount(module, ch), static_cast<int>(records.size()));
        text += exportChannelHeader(module.address, ch, n);
        if (n == 0)
            continue;
        text += kExportSeparator;
        for (int i = 0; i < n; ++i)
            text += exportSensorLine(module, ch, i, records[static_cast<size_t>(i)]);
    }
    return text;
}

// Copies the IDs only if all of them arrived. Both bytesRead and the end position count from the
// start of the buffer, so the reply offset is included. With offset 0 and 2 IDs, 5 + 16 = 21 bytes
// are needed. A count of 0 gives an empty list, not a failure.
std::optional<std::vector<IdRecord>> idsFromReply(std::span<const uint8_t> buffer, int bytesRead, int replyOffset,
                                                  int count)
{
    // Negative values must be rejected before the casts to size_t below, which would turn them
    // into huge ones.
    if (count < 0 || replyOffset < 0)
        return std::nullopt;
    const size_t end = static_cast<size_t>(replyOffset) + kIdsStart + 8 * static_cast<size_t>(count);
    if (bytesRead < 0 || static_cast<size_t>(bytesRead) < end || end > buffer.size())
        return std::nullopt;
    std::vector<IdRecord> ids(static_cast<size_t>(count));
    for (size_t i = 0; i < ids.size(); ++i)
        std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(replyOffset + kIdsStart + 8 * i), 8, ids[i].begin());
    return ids;
}

ChannelIds readChannelIds(LinkContext& link, const ModuleRecord& module, int channel)
{
    ChannelIds read;
    const int n = exportedSensorCount(module, channel);
    // A channel without sensors is answered without any exchange.
    if (n == 0)
        return read;
    resetReceive(link);
    const CommandFrame frame = channelFrame('&', module.address, channel);
    const int replyLength = commandInfo(Command::Ids).reply.of(link.state.replyOffset, n);
    const int got = exchangeCommand(link, frame.length, frame.data(), replyLength);
    std::optional<std::vector<IdRecord>> ids;
    if (got >= 0)
        ids = idsFromReply(link.state.rxBuffer, got, link.state.replyOffset, n);
    if (!ids) {
        // An exchange error is passed on unchanged so the caller can recognise a lost link. A
        // reply that is too short is treated as no reply.
        read.result = got < 0 ? got : kNoReply;
        resetReceive(link);
        return read;
    }
    read.ids = std::move(*ids);
    return read;
}

bool hasSensorChannels(const ModuleRecord& module)
{
    return !isHumidityIoModule(module) && !isItuModule(module);
}

ExportReport writeSensorList(LinkContext& link, const ModuleRecord& module, const std::string& directory)
{
    ExportReport report;
    const std::string name = exportFileName(module.address);
    report.path = directory.empty() ? name : directory + "/" + name;
    // Both module checks come before the file is opened, so a module that cannot be exported
    // leaves no temporary file.
    if (!hasSensorChannels(module)) {
        report.failure = ExportFailure::NoSensorChannels;
        return report;
    }
    const std::vector<int> channels = exportedChannels(module.typeCode);
    if (channels.empty()) {
        report.failure = ExportFailure::NotExported;
        return report;
    }
    ReplacingFile file(report.path);
    if (!file.opened()) {
        report.failure = ExportFailure::FileHandle;
        return report;
    }
    for (int ch : channels) {
        const int n = exportedSensorCount(module, ch);
        if (!file.write(exportChannelHeader(module.address, ch, n))) {
            report.failure = ExportFailure::WriteHeader;
            return report;
        }
        const ChannelIds read = readChannelIds(link, module, ch);
        if (read.result < 0) {
            report.failure = isLinkLost(read.result) ? ExportFailure::LinkLost : ExportFailure::NoAnswer;
            return report;
        }
        // An empty channel keeps its header with num:0 but gets no separator or lines.
        if (n == 0)
            continue;
        if (!file.write(kExportSeparator)) {
            report.failure = ExportFailure::WriteHeader;
            return report;
        }
        // A successful read holds exactly n records, because both sides take the count from
        // exportedSensorCount.
        for (int i = 0; i < n; ++i)
            if (!file.write(exportSensorLine(module, ch, i, read.ids[static_cast<size_t>(i)]))) {
                report.failure = ExportFailure::WriteInfo;
                return report;
            }
    }
    resetReceive(link);
    // The report turns into a success only if sync, close and rename all worked; otherwise the old
    // list stays.
    if (!file.commit())
        report.failure = ExportFailure::FileHandle;
    return report;
}

// An empty text means that nothing is shown, which applies to success as well as to types without
// a list. A lost link and a missing answer share one message.
ExportNotice exportFailureNotice(ExportFailure failure)
{
    switch (failure) {
    case ExportFailure::None:
    case ExportFailure::NotExported:
        return {};
    case ExportFailure::NoSensorChannels:
        return {kNoSensorChannelsText, "系统提示", ui::Icon::Warning};
    case ExportFailure::FileHandle:
        return {"file handle err", "ERROR!"};
    case ExportFailure::WriteHeader:
        return {"write file header err", "ERROR!"};
    case ExportFailure::WriteInfo:
        return {"write file info err", "ERROR!"};
    case ExportFailure::NoAnswer:
    case ExportFailure::LinkLost:
        return {"模块未应答，请重试一次!", "系统提示", ui::Icon::Warning};
    }
    return {};
}

void exportSensorList(ui::Desktop& desktop, LinkContext& link, const ModuleRecord& module, const std::string& directory)
{
    // Wider than the list in exportedChannels: type 129, for example, passes here but ends as
    // NotExported, without a message.
    const bool exportable = (module.typeCode >= 128 && module.typeCode <= 134) || isIoUnitModule(module);
    if (!exportable)
        return;
    ExportReport report;
    {
        // The inner block ends the wait cursor before the message box opens.
        ui::WaitCursor wait(desktop);
        report = writeSensorList(link, module, directory);
    }
    const ExportNotice notice = exportFailureNotice(report.failure);
    if (!notice.text.empty())
        desktop.message({std::string(notice.text), std::string(notice.caption), notice.icon, ui::Buttons::Ok});
}

}  // namespace rxq
