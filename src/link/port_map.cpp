#include "link/port_map.h"

#include <algorithm>

#include "link/small_file.h"
#include "platform/com_port_names.h"

namespace rxq {
namespace {

constexpr size_t kMostRead = 8 * 1024;  // eight device paths and a line: anything longer is not ours
constexpr size_t kLongestPath = 1024;

bool plausibleDevice(std::string_view path)
{
    return !path.empty() && path.size() <= kLongestPath && path.front() == '/' &&
           std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7F; });
}

}  // namespace

std::optional<PortMap> parsePortMap(std::string_view text)
{
    if (text.size() >= kMostRead)
        return std::nullopt;
    PortMap map;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == "rs485 on") {
            map.kernelRs485 = true;
            continue;
        }
        if (line.size() > 5 && line.substr(0, 3) == "COM" && line[3] >= '1' && line[3] <= '8' && line[4] == ' ') {
            const std::string_view device = line.substr(5);
            if (!plausibleDevice(device))
                return std::nullopt;
            map.devices[static_cast<size_t>(line[3] - '1')] = std::string(device);
        }
    }
    return map;
}

std::string formatPortMap(const PortMap& map)
{
    std::string text;
    for (size_t i = 0; i < map.devices.size(); ++i)
        if (!map.devices[i].empty())
            text += "COM" + std::to_string(i + 1) + " " + map.devices[i] + "\n";
    text += map.kernelRs485 ? "rs485 on\n" : "rs485 off\n";
    return text;
}

std::string portMapPath(const LinkState& state)
{
    return inStartDirectory(state.startDirectory, kPortMapFileName);
}

void loadPortMap(LinkState& state)
{
    const std::optional<std::string> text = readFileHead(portMapPath(state), kMostRead);
    const PortMap map = text ? parsePortMap(*text).value_or(PortMap{}) : PortMap{};
    state.mappedDevices = map.devices;
    state.kernelRs485 = map.kernelRs485;
}

bool savePortMap(const LinkState& state)
{
    const std::string text = formatPortMap({state.mappedDevices, state.kernelRs485});
    return replaceFile(portMapPath(state), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ==
           FileReplace::Done;
}

std::string serialDevicePath(const LinkContext& link, int port)
{
    const bool usb = link.settings.converterKind == ConverterKind::UsbTo485;
    if (port >= 1 && port <= static_cast<int>(link.state.mappedDevices.size())) {
        const std::string& mapped = link.state.mappedDevices[static_cast<size_t>(port - 1)];
        const bool overridden = link.env && link.env(platform::comPortOverrideName(port)).value_or("") != "";
        if (!mapped.empty() && !overridden)
            return mapped;
    }
    return platform::comPortDevicePath(port, usb, link.env);
}

}  // namespace rxq
