/*
 * Turns the module table into CSV text and writes such text to a file or to standard output.
 * searchCsv puts the header and the rows of moduleRow through csvRow, which quotes field by field
 * with csvField. The header and moduleRow share one column order and must be changed together.
 * writeTextOutput knows nothing of CSV and takes the finished text whole.
 */
#include "ctl/search_csv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ctl/module_output.h"
#include "watch/reading.h"

namespace rxq::ctl {
namespace {

// Puts an array into one cell, its values parted by spaces: 1, 0, 1 becomes "1 0 1". Without
// commas the cell needs no quotes.
template <typename T, size_t N>
std::string joined(const std::array<T, N>& values)
{
    std::string text;
    for (size_t i = 0; i < N; ++i)
        text += (i ? " " : "") + std::to_string(values[i]);
    return text;
}

// The names pair with moduleRow's fields by position alone, 28 of them; a column added here needs
// its value at the same place there.
const std::vector<std::string> kHeader{
    "address", "name", "model", "type", "format", "firmware", "baud", "fault", "work mode", "channel mask",
    "sensors", "ch0", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "itu units",
    "high temp", "low temp", "temp hysteresis", "temp alarm enable",
    "high hum", "low hum", "hum hysteresis", "hum alarm enable",
};

std::vector<std::string> moduleRow(const ModuleRecord& m, int baud)
{
    const StorageAlarmParams& a = m.alarms;
    std::vector<std::string> row{
        hex2(m.address) + "H", moduleNameText(m), std::to_string(m.modelCode), hex2(m.typeCode), hex2(m.formatCode),
        firmwareText(m), std::to_string(baud), hex2(m.faultCode), workModeName(m.workMode), hex2(m.channelMask),
        std::to_string(m.sensorTotal),
    };
    // One field per array element, so the array's length has to match the columns ch0 to ch7.
    for (const uint8_t count : m.channelSensorCount)
        row.push_back(std::to_string(count));
    row.push_back(std::to_string(m.ituTotal));
    const bool storage = isStorageModule(m);
    const bool humidity = isStorageHumidityModel(m.modelCode);
    // A value that does not apply gives an empty cell instead of no cell, which keeps the later
    // columns in place. Humidity is decided by its own model test, so a storage module may have
    // temperatures and blank humidity cells.
    auto value = [](bool has, const std::string& text) { return has ? text : std::string(); };
    row.push_back(value(storage, std::to_string(a.highTempLimit)));
    row.push_back(value(storage, std::to_string(a.lowTempLimit)));
    row.push_back(value(storage, std::to_string(a.tempHysteresis)));
    row.push_back(value(storage, joined(a.tempAlarmEnable)));
    row.push_back(value(humidity, std::to_string(a.highHumLimit)));
    row.push_back(value(humidity, std::to_string(a.lowHumLimit)));
    row.push_back(value(humidity, std::to_string(a.humHysteresis)));
    row.push_back(value(humidity, joined(a.humAlarmEnable)));
    return row;
}

}  // namespace

std::string csvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    return watch::csvQuoted(text);
}

std::string csvRow(const std::vector<std::string>& fields)
{
    std::string row;
    for (size_t i = 0; i < fields.size(); ++i)
        row += (i ? "," : "") + csvField(fields[i]);
    return row + "\n";
}

std::string searchCsv(const ModuleTable& table, int baud)
{
    std::string text = csvRow(kHeader);
    // The smaller bound keeps the loop within kMaxModules slots even if the count is larger.
    for (int slot = 0; slot < std::min(table.moduleCount, kMaxModules); ++slot)
        text += csvRow(moduleRow(table.slots[static_cast<size_t>(slot)], baud));
    return text;
}

bool writeTextOutput(const std::string& path, const std::string& text, std::string& error)
{
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    namespace fs = std::filesystem;
    const fs::path target(path);
    // The temporary file lies in the target's own directory because a rename cannot cross file
    // systems. For out/s.csv the pattern is out/.s.csv.XXXXXX, and mkstemp replaces the X's in
    // place, so temp then holds the real name.
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // write may take less than it is given, so the loop goes on from done. An interrupted call
        // is repeated; another failure leaves done short, which is noticed below.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; the record gets the modes of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The data is forced to disk before the rename, so the final name is not given to a file whose
    // contents are still pending. errno is saved because close may change it.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    // The rename is tried only after a complete write. The message is built before unlink, which
    // could overwrite the errno of a failed rename.
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace rxq::ctl
