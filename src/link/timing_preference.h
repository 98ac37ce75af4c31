#pragma once
// Whether the application's exchanges end at their complete reply (the end rule) or wait out the
// prescribed waits, remembered in a small file of its own beside "rxqcfg.cfg", whose 12 bytes stay
// as they are. The file holds one line, "end-rule" or "prescribed".
#include <optional>
#include <string>
#include <string_view>

#include "link/link_state.h"

namespace rxq {

inline constexpr const char* kTimingFileName = "rxqtiming.cfg";

std::string timingFilePath(const LinkState& state);

// The file's text to the choice: true for the end rule; nullopt for anything else.
std::optional<bool> parseTimingPreference(std::string_view text);

// Sets state.replyEndRule from the file; a missing or unreadable file leaves the prescribed waits.
void loadTimingPreference(LinkState& state);

// Writes state.replyEndRule to a temporary file and renames it over the old one. false when it
// could not be written (the old file is then untouched).
bool saveTimingPreference(const LinkState& state);

}  // namespace rxq
