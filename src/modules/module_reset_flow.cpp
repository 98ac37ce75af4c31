/*
 * Resets the selected module, holds the operator in a countdown and then posts a search to read
 * the bus again; a failed reset warns and returns before either step.
 */
#include "modules/module_reset_flow.h"

#include "link/exchange.h"
#include "link/link_lost.h"
#include "modules/countdown_dialog.h"
#include "modules/module_commands.h"
#include "modules/module_reset.h"
#include "resources/menu_ids.h"
#include "resources/terminal_reset_dialogs.h"

namespace rxq {

namespace res = resources;

int runModuleReset(ModuleDialogContext& c)
{
    const ModuleRecord& module = c.modules.current();
    const int result = resetModule(c.link, module.address);
    if (result == kLinkLost) {
        c.warn(linkLostText(c.link), kLinkLostCaption);
        return result;
    }
    if (result != kModuleAccepted) {
        c.warn(kResetFailedText, "系统提示");
        return result;
    }
    // The wait is worked out from the record as last read, since the search that refreshes it
    // comes afterwards.
    runCountdownDialog(c.desktop, res::resetWaitTemplate(), res::kResetWaitSeconds, resetWaitSeconds(module));
    c.post(res::kCmdSearch);
    return 0;
}

}  // namespace rxq
