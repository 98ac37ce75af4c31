#include "io/itu_settings_dialog.h"

#include <string>

#include "app/app.h"
#include "io/io_exchanges.h"
#include "io/io_texts.h"
#include "io/io_warnings.h"
#include "io/itu_entries.h"
#include "io/itu_unit.h"
#include "link/exchange.h"
#include "modules/format_text.h"
#include "resources/io_dialogs.h"

namespace rxq {

namespace res = resources;

namespace {

constexpr uint8_t kTempHumidityKind = 1;  // a 4772, the only unit with an offset
constexpr const char* kDownloadFailedText = "下载失败,请重试一次!";
constexpr const char* kAddressDoneText = "下载成功! \r\n需复位模块,ITU才可以新地址工作!";
constexpr const char* kOffsetDoneText = "下载成功! \r\n需复位模块,ITU偏移量才可显示正常!";
constexpr const char* kBadOldAddressText = "ITU原地址错误,请输入0到64的十进制数!";
constexpr const char* kBadNewAddressText = "ITU新地址错误,请输入0到64的十进制数!";

void notice(App& app, const char* text)
{
    app.desktop.message({text, kIoCaption, ui::Icon::None, ui::Buttons::Ok});
}

uint8_t selectedKind(const App& app)
{
    const auto place = selectedItuPlace(app.units);
    return place ? app.units.sensorKind[static_cast<size_t>(place->channel)][static_cast<size_t>(place->index)] : 0;
}

void showOffset(App& app, ui::Dialog& d)
{
    app.io.offsetCode = offsetCodeOfPosition(app.io.offsetPosition);
    d.setText(res::kItuOffset, offsetText(app.io.offsetPosition));
    // The thumb rises with the offset.
    d.setScrollPos(res::kItuOffsetBar, kOffsetPositions - 1 - app.io.offsetPosition);
}

void init(App& app, ui::Dialog& d)
{
    const auto place = selectedItuPlace(app.units);
    d.setText(res::kItuChannel, std::to_string(app.units.selectedChannel));
    const auto number = place ? ituUnitNumber(app.modules.current(), *place) : std::nullopt;
    if (number)
        d.setText(res::kItuOldAddress, formatText("%02d", *number));
    const bool offset = selectedKind(app) == kTempHumidityKind;
    d.enable(res::kItuOffset, offset);
    d.enable(res::kItuOffsetBar, offset);
    if (offset) {
        d.setScrollRange(res::kItuOffsetBar, 0, kOffsetPositions - 1);
        app.io.offsetPosition = offsetPositionOfSetting(ituSettingOf(app.units, app.modules.currentModule, *place));
        app.io.offsetPositionAtOpen = app.io.offsetPosition;
        showOffset(app, d);
    }
    d.setFocus(res::kItuConfirm);
}

void scrolled(App& app, ui::Dialog& d, ui::ScrollCode code)
{
    if (code == ui::ScrollCode::LineUp && app.io.offsetPosition < kOffsetPositions - 1)
        ++app.io.offsetPosition;
    else if (code == ui::ScrollCode::LineDown && app.io.offsetPosition > 0)
        --app.io.offsetPosition;
    showOffset(app, d);
}

// "确认": false when an address was refused and the dialog stays open.
bool confirm(App& app, ui::Dialog& d)
{
    const AddressEntry fresh = parseItuAddress(d.text(res::kItuNewAddress));
    if (fresh.kind == AddressEntryKind::Refused) {
        notice(app, kBadNewAddressText);
        return false;
    }
    // The offset state is a 4772's; another unit may find it left over from an earlier opening.
    const bool offsetChanged =
        selectedKind(app) == kTempHumidityKind && app.io.offsetPosition != app.io.offsetPositionAtOpen;
    if (fresh.kind == AddressEntryKind::Empty && !offsetChanged)
        return true;
    const AddressEntry old = parseItuAddress(d.text(res::kItuOldAddress));
    if (old.kind != AddressEntryKind::Valid) {
        notice(app, kBadOldAddressText);
        return false;
    }
    const uint8_t module = app.modules.current().address;
    int result = 0;
    {
        ui::WaitCursor wait(app.desktop);
        result = fresh.kind == AddressEntryKind::Valid
                     ? downloadItuSettings(app, ItuDownload::Address, module, old.value, fresh.value, app.io.offsetCode)
                     : downloadItuSettings(app, ItuDownload::OffsetOnly, module, old.value, old.value, app.io.offsetCode);
    }
    if (result == kItuDownloadLinkLost)
        exchangeWarning(app, kLinkLost, kDownloadFailedText);
    else if (result != 0)
        notice(app, kDownloadFailedText);
    else
        notice(app, fresh.kind == AddressEntryKind::Valid ? kAddressDoneText : kOffsetDoneText);
    if (fresh.kind == AddressEntryKind::Empty)
        app.io.offsetPositionAtOpen = app.io.offsetPosition;
    return true;
}

}  // namespace

int downloadItuSettings(App& app, ItuDownload mode, uint8_t moduleAddress, int oldAddress, int newAddress,
                        uint8_t offsetCode)
{
    ItuChange change;
    change.channel = app.units.selectedChannel;
    change.oldAddress = oldAddress;
    change.newAddress = mode == ItuDownload::OffsetOnly ? oldAddress : newAddress;
    if (selectedKind(app) == kTempHumidityKind)
        change.offsetCode = offsetCode;
    const int result = downloadItuChange(app.link, moduleAddress, change);
    return result == 0 ? 0 : isLinkLost(result) ? kItuDownloadLinkLost : 1;
}

int runItuSettingsDialog(App& app)
{
    return app.desktop.runModal(res::ituSettingsDialogTemplate(), [&app](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            init(app, d);
            break;
        case ui::EventKind::Scroll:
            if (e.id == res::kItuOffsetBar && selectedKind(app) == kTempHumidityKind)
                scrolled(app, d, e.scroll);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kItuConfirm && confirm(app, d))
                d.end(kItuSettingsSent);
            else if (e.id == res::kItuExit)
                d.end(kItuSettingsLeft);
            break;
        case ui::EventKind::Close:
            d.end(kItuSettingsLeft);
            break;
        case ui::EventKind::Timer:
            break;
        }
    });
}

}  // namespace rxq
