#include "link/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "link/ipv4_text.h"
#include "link/settings_record.h"
#include "link/timing_preference.h"

namespace rxq {
namespace {

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

void notify(const LinkHooks& hooks, std::string_view text, std::string_view caption)
{
    if (hooks.showMessage)
        hooks.showMessage(text, caption);
}

}  // namespace

std::string settingsFilePath(const LinkState& state)
{
    if (state.startDirectory.empty())
        return kSettingsFileName;
    return state.startDirectory + "/" + kSettingsFileName;
}

int loadLinkSettings(LinkSettings& settings, LinkState& state)
{
    const int fd = ::open(settingsFilePath(state).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return kSettingsOpenFailed;
    std::array<uint8_t, kSettingsRecordSize> bytes{};
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t done = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (done <= 0)
            break;
        got += static_cast<size_t>(done);
    }
    ::close(fd);
    const DecodedSettings decoded = decodeLinkSettings(std::span<const uint8_t>(bytes.data(), got));
    if (!decoded.settings)
        return decoded.error == SettingsDecodeError::Short ? kSettingsShortFile : kSettingsOutOfRange;
    settings = *decoded.settings;
    state.currentGatewayAddress = settings.gatewayAddress;
    state.gatewayHostText = dottedText(settings.gatewayAddress);
    state.hostEntry = state.gatewayHostText;
    return 0;
}

int saveLinkSettings(const LinkSettings& settings, const LinkState& state, const LinkHooks& hooks)
{
    const std::string path = settingsFilePath(state);
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return kSettingsOpenFailed;
    const SettingsRecord record = encodeLinkSettings(settings);
    const bool written = writeAll(fd, record.data(), record.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        notify(hooks, kSettingsWriteFailedText, kSettingsWriteFailedCaption);
        return kSettingsShortFile;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return kSettingsOpenFailed;
    }
    return 0;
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
    loadTimingPreference(state);
    if (result != 0) {
        notify(hooks, kSettingsLoadFailedText, kSettingsLoadFailedCaption);
        applyLinkDefaults(settings);
    }
    return result;
}

int saveLinkSettingsAtExit(const LinkSettings& settings, const LinkState& state, const LinkHooks& hooks)
{
    const int result = saveLinkSettings(settings, state, hooks);
    if (result != 0)
        notify(hooks, kSettingsSaveFailedText, kSettingsSaveFailedCaption);
    return result;
}

}  // namespace rxq
