/*
 * Lists the serial ports by walking sysfs, then marks the busy ones from what /proc shows of open
 * files and locks. Each tty is filtered by name and by the hardware behind it, and gathers its
 * by-id name, driver, USB identity and latency timer on the way. The /proc scan comes after the
 * walk because it needs the set of nodes to look for, and so runs once for the whole list. Files
 * and links that cannot be read leave their field empty instead of failing the listing.
 */
#include "platform/serial_inventory.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The position here is the sort rank, and kindOf's loop bound has to match the number of entries.
constexpr const char* kKinds[] = {"ttyUSB", "ttyACM", "ttyS", "ttyAMA"};

// The kind's rank in kKinds and the number after it; nullopt for another tty.
std::optional<std::pair<int, long>> kindOf(const std::string& name)
{
    // "ttyUSB12" gives rank 0 and number 12. No prefix begins another, so a name that matches one
    // but goes on with something other than digits, such as "ttySAC0", can be refused at once. The
    // limit of six digits keeps stol within range.
    for (int rank = 0; rank < 4; ++rank) {
        const std::string prefix = kKinds[rank];
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            digits.size() > 6)
            return std::nullopt;
        return std::make_pair(rank, std::stol(digits));
    }
    return std::nullopt;
}

// A missing or unreadable file gives an empty string, which callers take as "no value".
std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// A ttyS node without a UART behind it has sysfs type 0 (PORT_UNKNOWN).
bool realUart(const fs::path& ttyDir)
{
    const std::string type = firstLine(ttyDir / "type");
    return !type.empty() && type != "0";
}

// The USB device above a tty's device directory: the first parent with an idVendor file.
std::optional<fs::path> usbDeviceAbove(fs::path dir, const fs::path& sysRoot)
{
    std::error_code error;
    // From .../1-2/1-2:1.0/ttyUSB0 the climb passes the interface 1-2:1.0 and stops at 1-2, which
    // holds idVendor. The depth limit ends it for a board's UART, which has no such parent.
    for (int depth = 0; depth < 8 && dir.has_relative_path() && dir != sysRoot; ++depth, dir = dir.parent_path())
        if (fs::exists(dir / "idVendor", error))
            return dir;
    return std::nullopt;
}

// Kernel name ("ttyUSB0") to its by-id name, the first in name order when there are several.
std::map<std::string, std::string> byIdNames(const SerialRoots& roots)
{
    std::map<std::string, std::string> names;
    std::error_code error;
    const fs::path folder = fs::path(roots.dev) / "serial/by-id";
    std::vector<fs::path> links;
    for (const auto& entry : fs::directory_iterator(folder, error))
        links.push_back(entry.path());
    // emplace keeps the first link it sees for a kernel name, so the sort decides which by-id name
    // wins, whatever order the directory comes in.
    std::sort(links.begin(), links.end());
    for (const fs::path& link : links) {
        const fs::path target = fs::canonical(link, error);
        if (!error)
            names.emplace(target.filename().string(), link.string());
    }
    return names;
}

// Devices (st_rdev for character nodes, else st_dev:st_ino) some process has open or locked:
// every /proc/PID/fd link this process may read, and every flock or POSIX lock in /proc/locks.
struct OpenFiles {
    std::set<std::string> linkTargets;
    std::set<std::tuple<unsigned, unsigned, unsigned long>> lockedInodes;  // major, minor, inode
};

// The wanted paths are compared as text with the link targets, so they have to be the node paths
// that /proc reports. This process is not left out: a port it holds itself counts as open.
OpenFiles openFiles(const SerialRoots& roots, const std::set<std::string>& wanted)
{
    OpenFiles open;
    std::error_code error;
    for (const auto& process : fs::directory_iterator(roots.proc, error)) {
        const std::string pid = process.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // The fd folder of another user's process is usually unreadable; the loop is then empty
        // and the scan goes on.
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            const std::string target = fs::read_symlink(fd.path(), linkError).string();
            if (!linkError && wanted.count(target) != 0)
                open.linkTargets.insert(target);
        }
    }
    std::ifstream locks(fs::path(roots.proc) / "locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF": the device in hex, the inode in decimal.
        unsigned major = 0, minor = 0;
        unsigned long inode = 0;
        char kind[16] = {}, mode[16] = {}, access[16] = {};
        int pid = 0;
        // All seven fields must parse: "08:02:131" gives major 8, minor 2 and inode 131. A waiting
        // lock has "->" before its kind, which shifts the words so that the pid fails to parse and
        // the line is skipped.
        if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %d %x:%x:%lu", kind, mode, access, &pid, &major, &minor,
                        &inode) == 7)
            open.lockedInodes.emplace(major, minor, inode);
    }
    return open;
}

bool isBusy(const std::string& device, const OpenFiles& open)
{
    if (open.linkTargets.count(device) != 0)
        return true;
    struct stat st {};
    // A node that cannot be examined is reported as free.
    if (::stat(device.c_str(), &st) != 0)
        return false;
    // The key is the file system's device and the node's inode, the pair that /proc/locks prints.
    const auto key = std::make_tuple(static_cast<unsigned>(major(st.st_dev)), static_cast<unsigned>(minor(st.st_dev)),
                                     static_cast<unsigned long>(st.st_ino));
    return open.lockedInodes.count(key) != 0;
}

}  // namespace

std::vector<SerialPortInfo> listSerialPorts(const SerialRoots& roots, const UsbNameLookup& names)
{
    struct Found {
        std::pair<int, long> kind;
        SerialPortInfo info;
    };
    std::vector<Found> found;
    const fs::path sysRoot = fs::path(roots.sys);
    const auto byId = byIdNames(roots);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysRoot / "class/tty", error)) {
        const std::string name = entry.path().filename().string();
        const auto kind = kindOf(name);
        if (!kind)
            continue;
        std::error_code linkError;
        // Resolving the link gives the real device directory, whose parents usbDeviceAbove can
        // climb.
        const fs::path device = fs::canonical(entry.path() / "device", linkError);
        if (linkError)
            continue;  // a virtual console or the like: no hardware behind it
        if (kKinds[kind->first] == std::string("ttyS") && !realUart(entry.path()))
            continue;
        SerialPortInfo info;
        info.device = (fs::path(roots.dev) / name).string();
        if (auto it = byId.find(name); it != byId.end())
            info.byId = it->second;
        std::error_code driverError;
        info.driver = fs::read_symlink(device / "driver", driverError).filename().string();
        if (const auto usb = usbDeviceAbove(device, sysRoot)) {
            info.maker = firstLine(*usb / "manufacturer");
            info.product = firstLine(*usb / "product");
            const std::string vendor = firstLine(*usb / "idVendor");
            const std::string product = firstLine(*usb / "idProduct");
            info.usbId = vendor + ":" + product;
            // The lookup is asked when either string is missing and fills just the empty one, so
            // what the adapter says of itself wins.
            if ((info.maker.empty() || info.product.empty()) && names) {
                const UsbNames known = names(vendor, product);
                if (info.maker.empty())
                    info.maker = known.maker;
                if (info.product.empty())
                    info.product = known.product;
            }
        }
        const fs::path timer = device / "latency_timer";
        if (fs::exists(timer, linkError)) {
            std::ifstream in(timer);
            int value = -1;
            // A value outside 0 to 255 leaves the field unset.
            if (in >> value && value >= 0 && value <= 255)
                info.latencyTimerMs = value;
        }
        found.push_back({*kind, std::move(info)});
    }
    std::set<std::string> wanted;
    for (const Found& f : found)
        wanted.insert(f.info.device);
    const OpenFiles open = openFiles(roots, wanted);
    for (Found& f : found)
        f.info.busy = isBusy(f.info.device, open);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const bool aById = !a.info.byId.empty(), bById = !b.info.byId.empty();
        if (aById != bById)
            return aById;
        if (aById)
            return a.info.byId < b.info.byId;
        // Comparing rank and then number puts ttyUSB2 before ttyUSB10, which a comparison of the
        // names would not.
        return a.kind < b.kind;
    });
    std::vector<SerialPortInfo> ports;
    for (Found& f : found)
        ports.push_back(std::move(f.info));
    return ports;
}

// Pass the kernel node: a by-id link would not match the open descriptors, whose targets are
// resolved paths.
bool serialDeviceBusy(const std::string& device, const SerialRoots& roots)
{
    return isBusy(device, openFiles(roots, {device}));
}

// The result points into ports and is valid while that vector stays unchanged. A path that cannot
// be resolved can still match by its text.
const SerialPortInfo* findSerialPort(const std::vector<SerialPortInfo>& ports, const std::string& path)
{
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    for (const SerialPortInfo& port : ports) {
        if (port.byId == path || port.device == path)
            return &port;
        if (!error && fs::canonical(port.device, error) == target && !error)
            return &port;
    }
    return nullptr;
}

}  // namespace platform
