/*
 * Moves the serial and gateway choices between memory and a fixed-size record on disk. A load
 * reads a bounded head and decodes it before touching the caller's settings or the shared state; a
 * save encodes and replaces the file whole. The start and exit wrappers add their own notices.
 * Paths are built from state.startDirectory, so set it before the first call.
 */
#include "link/settings_file.h"

#include "link/ipv4_text.h"
#include "link/settings_record.h"
#include "link/small_file.h"
#include "link/port_map.h"
#include "link/timing_preference.h"

namespace rxq {
namespace {

void notify(const LinkHooks& hooks, std::string_view text, std::string_view caption)
{
    if (hooks.showMessage)
        hooks.showMessage(text, caption);
}

}  // namespace

std::string settingsFilePath(const LinkState& state)
{
    return inStartDirectory(state.startDirectory, kSettingsFileName);
}

int loadLinkSettings(LinkSettings& settings, LinkState& state)
{
    const std::optional<std::string> bytes = readFileHead(settingsFilePath(state), kSettingsRecordSize);
    if (!bytes)
        return kSettingsOpenFailed;
    const DecodedSettings decoded = decodeLinkSettings(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    // Test settings, not error: error also reads Short after a good decode. Five bytes give -2;
    // twelve with baud index 7 give -3.
    if (!decoded.settings)
        return decoded.error == SettingsDecodeError::Short ? kSettingsShortFile : kSettingsOutOfRange;
    settings = *decoded.settings;
    // These copies follow the loaded address, so they change only once the record is accepted.
    state.currentGatewayAddress = settings.gatewayAddress;
    state.gatewayHostText = dottedText(settings.gatewayAddress);
    state.hostEntry = state.gatewayHostText;
    return 0;
}

int saveLinkSettings(const LinkSettings& settings, const LinkState& state, const LinkHooks& hooks)
{
    const SettingsRecord record = encodeLinkSettings(settings);
    switch (replaceFile(settingsFilePath(state), record)) {
    case FileReplace::Done: return 0;
    case FileReplace::WriteFailed:
        notify(hooks, kSettingsWriteFailedText, kSettingsWriteFailedCaption);
        return kSettingsShortFile;
    case FileReplace::OpenFailed:
    case FileReplace::RenameFailed: break;
    }
    return kSettingsOpenFailed;
}

void applyLinkDefaults(LinkSettings& settings)
{
    settings.comPort = kDefaultComPort;
    settings.baudIndex = kDefaultBaudIndex;
    settings.converterKind = ConverterKind::Rs232To485;
}

int loadLinkSettingsAtStart(LinkSettings& settings, LinkState& state, const LinkHooks& hooks)
{
    const int result = loadLinkSettings(settings, state);
    // Both take only state, so they run even when the settings record failed.
    loadTimingPreference(state);
    loadPortMap(state);
    if (result != 0) {
        notify(hooks, kSettingsLoadFailedText, kSettingsLoadFailedCaption);
        applyLinkDefaults(settings);
    }
    return result;
}

int saveLinkSettingsAtExit(const LinkSettings& settings, const LinkState& state, const LinkHooks& hooks)
{
    const int result = saveLinkSettings(settings, state, hooks);
    // After a failed write this is a second notice, as saveLinkSettings has already shown one.
    if (result != 0)
        notify(hooks, kSettingsSaveFailedText, kSettingsSaveFailedCaption);
    return result;
}

}  // namespace rxq
