/*
 * Lists the serial devices the platform finds, as a padded table or as JSON, and picks the device
 * to open when the user named none. The command callback fetches the list once and hands it to one
 * of the two formatters. onlySerialDevice works on a list given by its caller and never guesses
 * between several devices. The formatters and the picker neither print nor look up devices
 * themselves.
 */
#include "ctl/ports_command.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ctl/exit_codes.h"
#include "ctl/json_style.h"

namespace rxq::ctl {
namespace {

// The order of the cells must match the header row in portsTable. An empty text becomes "-" so
// that no column looks missing. A latency of 0 still shows as "0 ms"; only an absent one shows
// "-".
std::array<std::string, 7> row(const platform::SerialPortInfo& port)
{
    const auto orDash = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
    return {port.name(),
            port.device,
            orDash(port.driver),
            orDash(port.maker),
            orDash(port.product),
            port.latencyTimerMs ? std::to_string(*port.latencyTimerMs) + " ms" : std::string("-"),
            port.busy ? "busy" : "free"};
}

}  // namespace

std::string portsTable(const std::vector<platform::SerialPortInfo>& ports)
{
    // The header is an ordinary first row, so its words count towards the column widths.
    std::vector<std::array<std::string, 7>> rows{{"device", "kernel", "driver", "maker", "product", "latency", "state"}};
    for (const auto& port : ports)
        rows.push_back(row(port));
    std::array<size_t, 7> widths{};
    for (const auto& r : rows)
        for (size_t i = 0; i < r.size(); ++i)
            widths[i] = std::max(widths[i], r[i].size());
    std::string text;
    for (const auto& r : rows) {
        std::string line;
        for (size_t i = 0; i < r.size(); ++i) {
            line += r[i];
            // Pads to the widest cell plus two spaces: with a widest cell of 12, "kernel" is
            // followed by 12 - 6 + 2 = 8. The subtraction cannot wrap, since the width is the
            // maximum over these same rows. The last column gets no trailing spaces.
            if (i + 1 < r.size())
                line += std::string(widths[i] - r[i].size() + 2, ' ');
        }
        text += line + "\n";
    }
    return text;
}

nlohmann::json portsJson(const std::vector<platform::SerialPortInfo>& ports)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& port : ports) {
        // Unknown texts are null here, where the table has "-".
        const auto textOrNull = [](const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); };
        list.push_back({{"name", port.name()},
                        {"byId", textOrNull(port.byId)},
                        {"device", port.device},
                        {"driver", textOrNull(port.driver)},
                        {"maker", textOrNull(port.maker)},
                        {"product", textOrNull(port.product)},
                        {"usbId", textOrNull(port.usbId)},
                        {"latencyTimerMs", port.latencyTimerMs ? nlohmann::json(*port.latencyTimerMs) : nlohmann::json()},
                        {"busy", port.busy}});
    }
    return list;
}

std::string onlySerialDevice(const std::vector<platform::SerialPortInfo>& ports, const std::string& wouldOpen,
                             std::string& error)
{
    // On success error is left as it was, so callers must judge by the returned name, not by
    // error.
    if (ports.size() == 1)
        return ports.front().name();
    error = "no device named (--port, --device or --gateway): it would open " + wouldOpen + " (COM1)";
    if (ports.empty()) {
        error += ", and no serial device is present";
        return {};
    }
    error += "; serial devices present:";
    for (const auto& port : ports)
        error += " " + port.name();
    error += " (rxqctl ports tells them apart)";
    return {};
}

void addPortsCommand(CLI::App& app)
{
    // Shared because CLI11 writes the flag and runs the callback after this function has returned.
    auto json = std::make_shared<bool>(false);
    CLI::App* ports = app.add_subcommand(
        "ports", "list the serial devices present: by-id name, kernel node, driver, maker, product, USB latency "
                 "timer, and whether another program holds it");
    ports->add_flag("--json", *json, "machine-readable output");
    // With no devices, JSON output is still a valid empty array, while the text form prints no
    // bare header. The message goes to standard error either way, and the exit code is not zero.
    ports->callback([json] {
        const auto found = platform::listSerialPorts();
        if (*json)
            printJson(portsJson(found));
        else if (!found.empty())
            std::printf("%s", portsTable(found).c_str());
        if (found.empty())
            std::fprintf(stderr, "rxqctl: no serial device is present\n");
        throw CLI::RuntimeError(found.empty() ? kExitNoAnswer : kExitOk);
    });
}

}  // namespace rxq::ctl
