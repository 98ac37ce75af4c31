#pragma once
// What the module dialogs (parameters, work mode, terminal, reset) work on.
#include "connection/gateway_table.h"
#include "link/link_state.h"
#include "modules/module_table.h"
#include "platform/udp.h"
#include "ui/desktop.h"

namespace rxq {

struct ModuleDialogContext {
    ui::Desktop& desktop;
    LinkContext& link;
    ModuleTable& modules;
    GatewayTable& gateways;  // the gateway row a baud change of the gateway goes to
    platform::UdpNet& udp;

    // Posts a command to the main window, where there is one.
    void post(int command) const
    {
        if (ui::MainWindow* w = desktop.mainWindow())
            w->postCommand(command);
    }
    void refreshWindow() const
    {
        if (link.hooks.updateTitle)
            link.hooks.updateTitle();
        if (link.hooks.updateMenus)
            link.hooks.updateMenus();
    }
    void warn(std::string_view text, std::string_view caption) const
    {
        desktop.message({std::string(text), std::string(caption), ui::Icon::Warning, ui::Buttons::Ok});
    }
};

}  // namespace rxq
