#pragma once
// The link settings file "rxqcfg.cfg" in startDirectory (addressed by path; the current directory
// is never changed).
#include <string>

#include "link/link_state.h"

namespace rxq {

inline constexpr const char* kSettingsFileName = "rxqcfg.cfg";
inline constexpr const char* kSettingsLoadFailedText = "通讯配置读取错误，调用缺省配置!";
inline constexpr const char* kSettingsLoadFailedCaption = "系统提示";
inline constexpr const char* kSettingsWriteFailedText = "write qvd cfg err";
inline constexpr const char* kSettingsWriteFailedCaption = "ERROR!";
inline constexpr const char* kSettingsSaveFailedText = "通讯口配置保存错误!";
inline constexpr const char* kSettingsSaveFailedCaption = "错误提示!";

inline constexpr int kSettingsOpenFailed = -1;   // load: cannot open; save: cannot create or replace
inline constexpr int kSettingsShortFile = -2;    // load: fewer than 12 bytes; save: write failed
inline constexpr int kSettingsOutOfRange = -3;   // load: a port, baud index or converter kind out of range

std::string settingsFilePath(const LinkState& state);

// Reads the file into settings (and the gateway texts of state). On any failure nothing changes.
int loadLinkSettings(LinkSettings& settings, LinkState& state);

// Writes the 12 bytes to a temporary file beside the old one and renames it over it, so a failed
// save leaves the previous file intact. A failed write shows "write qvd cfg err".
int saveLinkSettings(const LinkSettings& settings, const LinkState& state, const LinkHooks& hooks);

// The serial choices a failed load falls back to; the gateway fields keep their values.
void applyLinkDefaults(LinkSettings& settings);

// Start-up and exit as the main window runs them: load (on failure: the notice and the defaults;
// the timing preference beside the file either way), save (on failure: the notice). Both return the result of the load or save.
int loadLinkSettingsAtStart(LinkSettings& settings, LinkState& state, const LinkHooks& hooks);
int saveLinkSettingsAtExit(const LinkSettings& settings, const LinkState& state, const LinkHooks& hooks);

}  // namespace rxq
