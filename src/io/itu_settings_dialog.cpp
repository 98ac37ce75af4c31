/*
 * Edits a unit's bus address and, for a 4772, its offset, and downloads the change. init fills the
 * fields and takes the offset position from the recorded setting, scrolled moves it, and confirm
 * checks the entries and calls downloadItuSettings. The offset values are held in cx.io and not in
 * the dialog, so the unit's kind is tested before they are used. init has to run first for them to
 * belong to the selected unit.
 */
#include "io/itu_settings_dialog.h"

#include <string>

#include "io/io_context.h"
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
constexpr const char* kAddressTakenText = "ITU新地址已被本通道其它ITU使用,请另选地址!";

void notice(IoContext& cx, const char* text)
{
    cx.desktop.message({text, kIoCaption, ui::Icon::None, ui::Buttons::Ok});
}

// Gives 0 when no unit is selected, which differs from kTempHumidityKind, so the offset paths stay
// closed then.
uint8_t selectedKind(const IoContext& cx)
{
    const auto place = selectedItuPlace(cx.units);
    return place ? cx.units.sensorKind[static_cast<size_t>(place->channel)][static_cast<size_t>(place->index)] : 0;
}

// Derives both the code to send and the visible text from offsetPosition, so a change of position
// has to end here or confirm would send the old code. The bar counts the other way: position 18,
// shown as +3, sits at 12.
void showOffset(IoContext& cx, ui::Dialog& d)
{
    cx.io.offsetCode = offsetCodeOfPosition(cx.io.offsetPosition);
    d.setText(res::kItuOffset, offsetText(cx.io.offsetPosition));
    // The thumb rises with the offset.
    d.setScrollPos(res::kItuOffsetBar, kOffsetPositions - 1 - cx.io.offsetPosition);
}

void init(IoContext& cx, ui::Dialog& d)
{
    const auto place = selectedItuPlace(cx.units);
    d.setText(res::kItuChannel, std::to_string(cx.units.selectedChannel));
    // An unknown number leaves the old address unfilled for the user to type; confirm refuses to
    // send until it is valid.
    const auto number = place ? ituUnitNumber(cx.modules.current(), *place) : std::nullopt;
    if (number)
        d.setText(res::kItuOldAddress, formatText("%02d", *number));
    const bool offset = selectedKind(cx) == kTempHumidityKind;
    d.enable(res::kItuOffset, offset);
    d.enable(res::kItuOffsetBar, offset);
    if (offset) {
        d.setScrollRange(res::kItuOffsetBar, 0, kOffsetPositions - 1);
        // place holds a value here, since selectedKind gives 0 without one and offset would be
        // false. The position at opening is kept as the baseline from which confirm tells a
        // change.
        cx.io.offsetPosition = offsetPositionOfSetting(ituSettingOf(cx.units, cx.modules.currentModule, *place));
        cx.io.offsetPositionAtOpen = cx.io.offsetPosition;
        showOffset(cx, d);
    }
    d.setFocus(res::kItuConfirm);
}

void scrolled(IoContext& cx, ui::Dialog& d, ui::ScrollCode code)
{
    // The limits keep the position in 0..30; at either end it stays where it is and is only
    // redrawn.
    if (code == ui::ScrollCode::LineUp && cx.io.offsetPosition < kOffsetPositions - 1)
        ++cx.io.offsetPosition;
    else if (code == ui::ScrollCode::LineDown && cx.io.offsetPosition > 0)
        --cx.io.offsetPosition;
    showOffset(cx, d);
}

// "确认": false when an address was refused and the dialog stays open.
bool confirm(IoContext& cx, ui::Dialog& d)
{
    const AddressEntry fresh = parseItuAddress(d.text(res::kItuNewAddress));
    if (fresh.kind == AddressEntryKind::Refused) {
        notice(cx, kBadNewAddressText);
        return false;
    }
    // The offset state is a 4772's; another unit may find it left over from an earlier opening.
    const bool offsetChanged =
        selectedKind(cx) == kTempHumidityKind && cx.io.offsetPosition != cx.io.offsetPositionAtOpen;
    // Nothing to send counts as confirmed, so the dialog closes without a frame.
    if (fresh.kind == AddressEntryKind::Empty && !offsetChanged)
        return true;
    // Needed for an offset alone too, since it names the unit to reach; an empty field is refused
    // like a wrong one.
    const AddressEntry old = parseItuAddress(d.text(res::kItuOldAddress));
    if (old.kind != AddressEntryKind::Valid) {
        notice(cx, kBadOldAddressText);
        return false;
    }
    // The unit moved is the one at the old address typed, whichever line was chosen: any unit of the
    // channel already at the new address would answer beside it.
    if (const auto place = selectedItuPlace(cx.units); fresh.kind == AddressEntryKind::Valid &&
                                                       fresh.value != old.value && place &&
                                                       otherUnitWithNumber(cx.modules.current(), ItuPlace{place->channel, -1},
                                                                           fresh.value)) {
        // Index -1 matches no unit, so the whole channel was searched, the selected unit included.
        // Retyping the old address is no clash, as the two values are then equal.
        notice(cx, kAddressTakenText);
        return false;
    }
    const uint8_t module = cx.modules.current().address;
    int result = 0;
    {
        // The inner block ends the wait cursor before a message box opens.
        ui::WaitCursor wait(cx.desktop);
        result = fresh.kind == AddressEntryKind::Valid
                     ? downloadItuSettings(cx, ItuDownload::Address, module, old.value, fresh.value, cx.io.offsetCode)
                     : downloadItuSettings(cx, ItuDownload::OffsetOnly, module, old.value, old.value, cx.io.offsetCode);
    }
    // downloadItuSettings has already replaced the exchange's result by its own code, so kLinkLost
    // is passed to make exchangeWarning name the link.
    if (result == kItuDownloadLinkLost)
        exchangeWarning(cx, kLinkLost, kDownloadFailedText);
    else if (result != 0)
        notice(cx, kDownloadFailedText);
    else
        notice(cx, fresh.kind == AddressEntryKind::Valid ? kAddressDoneText : kOffsetDoneText);
    if (fresh.kind == AddressEntryKind::Empty)
        cx.io.offsetPositionAtOpen = cx.io.offsetPosition;
    return true;
}

}  // namespace

int downloadItuSettings(IoContext& cx, ItuDownload mode, uint8_t moduleAddress, int oldAddress, int newAddress,
                        uint8_t offsetCode)
{
    ItuChange change;
    change.channel = cx.units.selectedChannel;
    change.oldAddress = oldAddress;
    // Offset mode puts the old address in both fields, so the change carries no move.
    change.newAddress = mode == ItuDownload::OffsetOnly ? oldAddress : newAddress;
    if (selectedKind(cx) == kTempHumidityKind)
        change.offsetCode = offsetCode;
    const int result = downloadItuChange(cx.link, moduleAddress, change);
    return result == 0 ? 0 : isLinkLost(result) ? kItuDownloadLinkLost : 1;
}

int runItuSettingsDialog(IoContext& cx)
{
    return cx.desktop.runModal(res::ituSettingsDialogTemplate(), [&cx](ui::Dialog& d, const ui::Event& e) {
        switch (e.kind) {
        case ui::EventKind::Init:
            init(cx, d);
            break;
        case ui::EventKind::Scroll:
            if (e.id == res::kItuOffsetBar && selectedKind(cx) == kTempHumidityKind)
                scrolled(cx, d, e.scroll);
            break;
        case ui::EventKind::Command:
            if (e.code != ui::notify::kClicked)
                break;
            if (e.id == res::kItuConfirm && confirm(cx, d))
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
