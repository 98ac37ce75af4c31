/*
 * Lets the operator pick the device behind one COM number and builds the short texts that describe
 * devices. Opening the dialog fills the list and, in step with it, the choices vector. Confirming
 * reads the current line's entry from that vector, stores it in the link state and saves the map.
 * Both the list and the result work on the mapping inside the link state, so a new choice is in
 * force as soon as it is taken.
 */
#include "connection/port_map_dialog.h"

#include <cstdio>

#include "link/port_map.h"
#include "platform/com_port_names.h"
#include "resources/port_map_dialog_1013.h"
#include "resources/texts.h"

namespace rxq {

namespace res = resources;

std::string portLabel(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept as the
    // name.
    std::string name = path.substr(path.rfind('/') + 1);
    // For example, ".../serial/by-id/usb-Acme_Serial_12-if00-port0" becomes "Acme_Serial_12". The
    // last "-if" is the one searched for, so an earlier one inside the product name survives.
    if (path.find("/serial/by-id/") != std::string::npos) {
        if (name.rfind("usb-", 0) == 0)
            name.erase(0, 4);
        if (const size_t tail = name.rfind("-if"); tail != std::string::npos && tail > 0)
            name.erase(tail);
    }
    // The limit includes the two dots: a name of 25 characters keeps its first 18 and gets "..",
    // 20 in all.
    constexpr size_t kMost = 20;
    if (name.size() > kMost)
        name = name.substr(0, kMost - 2) + "..";
    return name;
}

std::string portLine(const platform::SerialPortInfo& port)
{
    std::string line = port.name();
    std::string about = port.maker;
    if (!port.product.empty())
        about += (about.empty() ? "" : " ") + port.product;
    if (!about.empty())
        line += "  (" + about + ")";
    if (port.busy)
        line += kPortMapBusyText;
    return line;
}

namespace {

struct PortMapDialog {
    LinkContext& link;
    int port;
    std::vector<std::string> choices;  // per list line: "" for the usual device, else the device
    bool changed = false;

    // Yields a reference, so assigning through it changes the link state itself. The index is
    // valid because runPortMapDialog has checked the port.
    std::string& mapped() { return link.state.mappedDevices[static_cast<size_t>(port - 1)]; }

    void fill(ui::Dialog& d)
    {
        char heading[96];
        std::snprintf(heading, sizeof heading, res::shownPattern(kPortMapHeadingText), port);
        std::string text = heading;
        const std::string variable = platform::comPortOverrideName(port);
        // link.env may be unset, hence the test before the call. A variable that is set but empty
        // counts as absent, and no note is shown.
        if (link.env && !link.env(variable).value_or("").empty()) {
            char note[128];
            std::snprintf(note, sizeof note, res::shownPattern(kPortMapEnvWinsText), variable.c_str());
            text += std::string(" ") + note;
        }
        d.setText(res::kPortMapHeading, text);
        const bool usb = link.settings.converterKind == ConverterKind::UsbTo485;
        d.listClear(res::kPortMapList);
        d.listAdd(res::kPortMapList, std::string(kPortMapUsualText) + platform::comPortDevicePath(port, usb, {}));
        // Entry 0 stands for the usual device and is the empty string, the same value as an
        // unmapped port. From here on each listAdd needs its push_back, since take() uses the line
        // number as the index.
        choices.assign(1, std::string());
        bool mappedPresent = mapped().empty();
        for (const platform::SerialPortInfo& present : link.ports.present()) {
            d.listAdd(res::kPortMapList, portLine(present));
            choices.push_back(present.name());
            mappedPresent = mappedPresent || present.name() == mapped() || present.device == mapped();
        }
        // An unplugged device still gets a line, which is then selected, so confirming without
        // another choice leaves the mapping as it was.
        if (!mappedPresent) {
            d.listAdd(res::kPortMapList, mapped() + kPortMapAbsentText);
            choices.push_back(mapped());
        }
        for (size_t i = 0; i < choices.size(); ++i)
            if (choices[i] == mapped())
                d.listSelect(res::kPortMapList, static_cast<int>(i));
    }

    void take(ui::Dialog& d)
    {
        const int line = d.listCurrent(res::kPortMapList);
        // With no current line there is nothing to take, so confirming ends like a cancel and the
        // mapping stays.
        if (line < 0 || line >= static_cast<int>(choices.size())) {
            d.end(res::kPortMapCancel);
            return;
        }
        const std::string chosen = choices[static_cast<size_t>(line)];
        if (chosen != mapped()) {
            mapped() = chosen;
            changed = true;
            // A failed save only raises a warning: the new mapping stays in the link state and the
            // dialog still reports a change.
            if (!savePortMap(link.state))
                d.desktop().message({std::string(kPortMapSaveFailedText) + portMapPath(link.state), "错误提示",
                                     ui::Icon::Warning, ui::Buttons::Ok});
        }
        d.end(res::kPortMapTake);
    }

    void handle(ui::Dialog& d, const ui::Event& e)
    {
        switch (e.kind) {
        case ui::EventKind::Init: fill(d); break;
        case ui::EventKind::Command:
            if (e.id == res::kPortMapList && e.code == ui::notify::kDblClick)
                take(d);
            else if (e.id == res::kPortMapTake && e.code == ui::notify::kClicked)
                take(d);
            else if (e.id == res::kPortMapCancel && e.code == ui::notify::kClicked)
                d.end(res::kPortMapCancel);
            break;
        case ui::EventKind::Close: d.end(res::kPortMapCancel); break;
        case ui::EventKind::Timer:
        case ui::EventKind::Scroll: break;
        }
    }
};

}  // namespace

bool runPortMapDialog(ui::Desktop& desktop, LinkContext& link, int port)
{
    if (port < 1 || port > static_cast<int>(link.state.mappedDevices.size()))
        return false;
    PortMapDialog dialog{link, port, {}};
    desktop.runModal(res::portMapDialogTemplate(), [&dialog](ui::Dialog& d, const ui::Event& e) { dialog.handle(d, e); });
    return dialog.changed;
}

}  // namespace rxq
