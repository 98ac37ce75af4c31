/*
 * Collects the dialog templates into a new vector on each call, so that a check can loop over them
 * without naming a single dialog.
 */
#pragma once
// Every dialog template of the program, for the checks that go over all of them.
#include <vector>

#include "resources/auto_sort_dialog_125.h"
#include "resources/comm_dialog_1008.h"
#include "resources/curve_dialogs.h"
#include "resources/data_display_dialog_111.h"
#include "resources/gateway_dialogs.h"
#include "resources/io_dialogs.h"
#include "resources/module_params_1011.h"
#include "resources/more_params_dialogs.h"
#include "resources/search_dialog_1009.h"
#include "resources/terminal_reset_dialogs.h"
#include "ui/dialog_template.h"

namespace support {

inline std::vector<ui::DialogTemplate> everyDialog()
{
    namespace res = rxq::resources;
    // The list is kept by hand: a further dialog is covered by the checks only once its template
    // function is called here and its header is included above. The two gateway templates come
    // from rxq itself, the others from rxq::resources, hence the two qualifiers.
    return {res::autoSortDialogTemplate(), res::commDialogTemplate(),     res::curveDialogTemplate(),
            res::humidityDialogTemplate(), res::dataDisplayDialogTemplate(), rxq::gatewaySelectTemplate(),
            rxq::gatewayAddressTemplate(), res::dioDialogTemplate(),       res::ioTestDialogTemplate(),
            res::ituOutputDialogTemplate(), res::ituSettingsDialogTemplate(), res::moduleParamsTemplate(),
            res::alarmParamsTemplate(),    res::portStorageTemplate(),     res::modeChangeWaitTemplate(),
            res::searchDialogTemplate(),   res::terminalTemplate(),        res::resetWaitTemplate()};
}

}  // namespace support
