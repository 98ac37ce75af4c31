#include "mainwin/main_window.h"

#include <algorithm>

#include "app/app.h"
#include "backup/backup_dialogs.h"
#include "connection/comm_dialog.h"
#include "io/dio_dialog.h"
#include "io/io_test_dialog.h"
#include "io/itu_output_dialog.h"
#include "io/itu_settings_dialog.h"
#include "link/gateway_link.h"
#include "link/serial_port.h"
#include "link/settings_file.h"
#include "mainwin/main_window_rules.h"
#include "mainwin/module_map.h"
#include "mainwin/module_tooltip.h"
#include "modules/module_params_dialog.h"
#include "modules/module_reset_flow.h"
#include "modules/search_dialog.h"
#include "modules/terminal_dialog.h"
#include "realtime/realtime_commands.h"
#include "resources/icons.h"
#include "resources/menu_1004.h"
#include "resources/menu_ids.h"
#include "sensordata/data_display_dialog.h"
#include "sensordata/id_listings.h"
#include "sensordata/numbering_buttons.h"

namespace rxq {

namespace res = resources;

namespace {

constexpr const char* kScreenTooSmallText = "Your Screen size must > 800 X 600!";
constexpr const char* kScreenTooSmallCaption = "错误提示!";
// A command that needs a module, with none on the map: say what comes first.
constexpr const char* kSearchFirstText = "还没有找到模块! 请先运行<查找>搜索总线上的模块.";
constexpr const char* kNoticeCaption = "系统提示";
constexpr int kRealTimeButtons[] = {res::kCmdRealTimeStart, res::kCmdRealTimeParams, res::kCmdRealTimeExit,
                                    res::kCmdRealTimeSave};

// The menu commands the real-time view grays while it is shown; 108 stays.
constexpr int kRealTimeGrayedCommands[] = {res::kCmdCommSettings, res::kCmdSearch,      res::kCmdParams,
                                           res::kCmdData,         res::kCmdRealTime,    res::kCmdTerminal,
                                           res::kCmdDigitalIo,    res::kCmdReset,       res::kCmdBackupSave,
                                           res::kCmdBackupCompare};

// The initializers stand in the order RealTimeContext expects, so a change of order there has to
// be repeated here.
RealTimeContext realTime(App& app)
{
    return {app.desktop, app.link, app.modules, app.units, app.curves, app.realtime, app.realTimeMode};
}

// A module must be on the map, because current() is read without a check; the command handler asks
// moduleOnMap first. A channel fault brings a warning but does not keep the view from opening.
void enterRealTime(App& app, ui::MainWindow& w)
{
    const ModuleRecord& m = app.modules.current();
    if (faultNeedsWarning(m.faultCode))
        app.desktop.message({faultWarningText(m.errorChannels, m.warningChannels), "系统提示", ui::Icon::Warning,
                             ui::Buttons::Ok});
    for (int c : kRealTimeGrayedCommands)
        w.enableMenu(c, false);
    w.redrawMenuBar();
    RealTimeContext rt = realTime(app);
    enterRealTimeView(rt);
    w.paintNow();
}

// The menus and the watched socket follow the link, also when it closes because it was lost; the
// real-time view keeps its own graying while it is shown.
void refreshMenus(App& app, ui::MainWindow& w)
{
    applyMenuRules(w, app.state.linkOpen);
    if (app.realTimeMode) {
        for (int c : kRealTimeGrayedCommands)
            w.enableMenu(c, false);
        w.redrawMenuBar();
    }
    w.watchReadable(gatewayReadHandle(app.state));
}

void leaveRealTime(App& app, ui::MainWindow& w)
{
    RealTimeContext rt = realTime(app);
    leaveRealTimeView(rt, w);
    // The link may have been lost during the view: the menus it needs stay grayed then.
    w.enableMenu(res::kCmdCommSettings, true);
    refreshMenus(app, w);
    w.paintNow();
}

// The converter kind in the settings selects the closing routine, so it must still be the kind the
// link was opened with. closing() calls this without looking at linkOpen, so both routines have to
// accept a link that is already closed.
void closeLink(App& app)
{
    if (app.settings.converterKind == ConverterKind::NetTo485)
        closeGatewayLink(app.link);
    else
        closeSerialLink(app.link);
}

void create(App& app, ui::MainWindow& w)
{
    if (app.desktop.screenWidth() < kMinScreenWidth) {
        app.desktop.beep(ui::BeepKind::Warning);
        app.desktop.message({kScreenTooSmallText, kScreenTooSmallCaption, ui::Icon::None, ui::Buttons::Ok});
        w.quit(0);
        return;
    }
    app.link.hooks.updateTitle = [&app, &w] { w.setTitle(windowTitle(app.settings, app.state.linkOpen)); };
    app.link.hooks.updateMenus = [&app, &w] { refreshMenus(app, w); };
    app.link.hooks.showMessage = [&app](std::string_view text, std::string_view caption) {
        app.desktop.message({std::string(text), std::string(caption), ui::Icon::None, ui::Buttons::Ok});
    };

    app.state.startDirectory = app.platform.currentDirectory;
    loadLinkSettingsAtStart(app.settings, app.state, app.link.hooks);
    app.modules.moduleCount = 0;
    app.modules.modulesReady = false;
    app.state.rxBuffer.fill(app.state.rxFillByte);
    app.state.linkOpen = false;
    app.icons.emplace();
    placeRealTimeView(app.realtime, w.clientRect());
    // Dialog 110 refreshes the kinds of the channel it offers through the listings, with no list.
    app.realtime.listings.listChannelIds = [&app](int channel) {
        SensorDataContext cx{app.link, app.modules, app.units, &app.desktop};
        listChannelIds(cx, channel);
    };
    app.realtime.listings.listItuIds = [&app](int channel) {
        SensorDataContext cx{app.link, app.modules, app.units, &app.desktop};
        listItuIds(cx, channel);
    };
    app.started = true;
    app.link.hooks.updateTitle();
    app.link.hooks.updateMenus();
}

ModuleDialogContext moduleDialogs(App& app)
{
    return ModuleDialogContext{app.desktop, app.link, app.modules, app.gateways, app.platform.udp};
}

// Dialog 1011; a gateway reconnected at a new rate has a new socket to watch.
void runModuleParams(App& app, ui::MainWindow& w)
{
    ModuleDialogContext context = moduleDialogs(app);
    runModuleParamsDialog(context);
    w.watchReadable(gatewayReadHandle(app.state));
}

// Draws one of two views, chosen by realTimeMode. The map's hints are rebuilt at each paint of the
// map, so a change of the module table reaches them with the next repaint.
void paint(App& app, ui::MainWindow& w)
{
    if (!app.started)
        return;
    if (app.realTimeMode) {
        // Without this the hints of the module map would stay in force over the real-time view.
        w.setToolTips({});
        RealTimeContext rt = realTime(app);
        paintRealTime(rt, w);
        return;
    }
    drawModuleMap(w.canvas(), w.clientRect(), app.modules, *app.icons);
    // An index outside the table is pulled to its nearest end, -1 to 0 for instance, so the lookup
    // stays inside kBaudRates. The window title treats such an index differently: it falls back to
    // kDefaultBaudIndex.
    const int baudIndex = std::clamp(app.settings.baudIndex, 0, static_cast<int>(kBaudRates.size()) - 1);
    w.setToolTips(moduleMapTips(app.modules, kBaudRates[static_cast<size_t>(baudIndex)]));
}

// Closing: runs once, however the window is closed. A window that never got past the screen check
// has loaded nothing and so saves nothing.
void closing(App& app, ui::MainWindow& w)
{
    if (app.closed)
        return;
    // Set before the steps below, so that a further close event arriving during them returns at
    // once and commands are dropped.
    app.closed = true;
    if (app.started) {
        closeLink(app);
        w.watchReadable(-1);
        // The window can be closed from either view, so a real-time button is removed only when it
        // is there.
        for (int id : kRealTimeButtons)
            if (w.hasButton(id))
                w.removeButton(id);
        saveLinkSettingsAtExit(app.settings, app.state, app.link.hooks);
    }
    // The title and menu hooks refer to the window. They are emptied only now because closing the
    // link and saving the settings may still use them.
    app.link.hooks = {};
    w.quit(0);
}

// cx is declared first and lives until the dialog returns, because the sortStep hook is made from
// it. The two ITU hooks build their own context each time they run.
void runDataDisplay(App& app)
{
    SensorDataContext cx{app.link, app.modules, app.units, &app.desktop};
    DataDisplayHooks hooks;
    hooks.openItuSettings = [&app] {
        IoContext io = ioContext(app);
        runItuSettingsDialog(io);
    };
    hooks.openItuOutput = [&app] {
        IoContext io = ioContext(app);
        runItuOutputDialog(io);
    };
    hooks.sortStep = autoNumberingHook(cx);
    runDataDisplayDialog(cx, hooks);
}

// Whether a module is on the map; tells the operator to search first when not.
bool moduleOnMap(App& app)
{
    if (app.modules.modulesReady)
        return true;
    app.desktop.message({kSearchFirstText, kNoticeCaption, ui::Icon::Information, ui::Buttons::Ok});
    return false;
}

void command(App& app, ui::MainWindow& w, int id)
{
    switch (id) {
    case res::kCmdCommSettings: {
        const int result =
            runCommDialog(app.gatewayDialogs, app.link, app.modules.modulesReady ? app.modules.moduleCount : 0);
        if (result == kCommEndedByOpen || !app.state.linkOpen)
            app.modules.clear();
        w.watchReadable(gatewayReadHandle(app.state));
        w.paintNow();
        break;
    }
    case res::kCmdSearch:
        runSearchDialog(app.desktop, app.link, app.modules);
        app.modules.currentModule = 0;
        w.paintNow();
        break;
    case res::kCmdData:
        if (moduleOnMap(app))
            runDataDisplay(app);
        break;
    case res::kCmdBackupSave:
        if (moduleOnMap(app))
            backup::runBackupSaveDialog(app.desktop, app.link, app.modules);
        break;
    case res::kCmdBackupCompare:
        if (moduleOnMap(app))
            backup::runBackupCompareDialog(app.desktop, app.link, app.modules);
        break;
    case res::kCmdParams:
        if (moduleOnMap(app))
            runModuleParams(app, w);
        break;
    case res::kCmdTerminal: {
        ModuleDialogContext context = moduleDialogs(app);
        runTerminalDialog(context);
        w.invalidate();  // a reset typed there makes its module current
        break;
    }
    case res::kCmdReset:
        if (moduleOnMap(app)) {
            ModuleDialogContext context = moduleDialogs(app);
            runModuleReset(context);
        }
        break;
    case res::kCmdExit:
        closeLink(app);
        w.close();
        break;
    case res::kCmdRealTime:
        if (moduleOnMap(app))
            enterRealTime(app, w);
        break;
    case res::kCmdRealTimeStart: {
        RealTimeContext rt = realTime(app);
        startSweep(rt, w);
        break;
    }
    case res::kCmdRealTimeParams: {
        RealTimeContext rt = realTime(app);
        editCurveSettings(rt, w);
        break;
    }
    case res::kCmdRealTimeExit:
        leaveRealTime(app, w);
        break;
    case res::kCmdRealTimeSave: {
        RealTimeContext rt = realTime(app);
        saveCurvePictureCommand(rt, w);
        break;
    }
    case res::kCmdDigitalIo: {
        // A table left from another bus is not a module to talk to.
        if (!moduleOnMap(app))
            break;
        IoContext io = ioContext(app);
        if (isHumidityIoModule(app.modules.current()))
            runDioDialog(io);
        else if (isIoUnitModule(app.modules.current()))
            runIoTestDialog(io);
        break;
    }
    default:
        // 102, 103, 106, 107 and 109 open dialogs that are not built yet.
        break;
    }
}

}  // namespace

// The title set here is the one windowTitle gives without a link, so the first title update after
// creation does not alter it.
ui::MainWindowSetup mainWindowSetup()
{
    ui::MainWindowSetup setup;
    setup.title = kWindowTitle;
    setup.width = kWindowWidth;
    setup.height = kWindowHeight;
    setup.menu = res::mainMenu();
    setup.icon = res::classIcon();
    return setup;
}

void mainWindowProc(App& app, ui::MainWindow& w, const ui::WindowEvent& e)
{
    switch (e.kind) {
    case ui::WindowEventKind::Create:
        create(app, w);
        break;
    case ui::WindowEventKind::Paint:
        paint(app, w);
        break;
    case ui::WindowEventKind::Command:
        if (app.started && !app.closed)
            command(app, w, e.id);
        break;
    case ui::WindowEventKind::Timer:
        if (e.id == kRefreshTimer && app.started && !app.closed) {
            RealTimeContext rt = realTime(app);
            realTimeTick(rt, w);
        } else {
            w.killTimer(e.id);
        }
        break;
    case ui::WindowEventKind::MouseDown:
        // In the real-time view only its buttons and 108 act: no click switches modules or opens a
        // dialog mid-sweep.
        if (!app.realTimeMode && app.modules.modulesReady && e.button == ui::MouseButton::Left && selectModuleAt(app.modules, e.pos) == 0)
            w.paintNow();
        // The dialogs a click opens need the link, as their grayed menu items do; a lost link
        // leaves the modules it found on the map.
        if (!app.realTimeMode && app.modules.modulesReady && app.state.linkOpen && e.button == ui::MouseButton::Right &&
            hitCurrentModule(app.modules, e.pos) == 0)
            runModuleParams(app, w);
        break;
    case ui::WindowEventKind::DoubleClick:
        if (!app.realTimeMode && app.modules.modulesReady && app.state.linkOpen && hitCurrentModule(app.modules, e.pos) == 0)
            runDataDisplay(app);
        break;
    case ui::WindowEventKind::NetReady:
        noteGatewayDataReady(app.state);
        break;
    case ui::WindowEventKind::Close:
        closing(app, w);
        break;
    }
}

}  // namespace rxq
