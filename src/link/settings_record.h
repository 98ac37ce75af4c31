#pragma once
// The 12-byte layout of the link settings file, as pure functions.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/link_state.h"

namespace rxq {

inline constexpr int kSettingsRecordSize = 12;
using SettingsRecord = std::array<uint8_t, kSettingsRecordSize>;

SettingsRecord encodeLinkSettings(const LinkSettings& settings);

// Why a record was not taken.
enum class SettingsDecodeError { Short, OutOfRange };

struct DecodedSettings {
    std::optional<LinkSettings> settings;  // set when the record is whole and in range
    SettingsDecodeError error = SettingsDecodeError::Short;
};

// Bytes after the twelfth are ignored. A comPort outside 1..8, or a baudIndex or converterKind
// outside 0..4, rejects the whole record.
DecodedSettings decodeLinkSettings(std::span<const uint8_t> bytes);

}  // namespace rxq
