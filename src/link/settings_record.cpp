#include "link/settings_record.h"

namespace rxq {

SettingsRecord encodeLinkSettings(const LinkSettings& settings)
{
    SettingsRecord record{};
    record[0] = static_cast<uint8_t>(settings.comPort);
    record[1] = static_cast<uint8_t>(settings.baudIndex);
    record[2] = static_cast<uint8_t>(settings.converterKind);
    for (int i = 0; i < 4; ++i)
        record[4 + i] = settings.gatewayAddress[i];
    record[8] = static_cast<uint8_t>(settings.gatewayPort & 0xFF);
    record[9] = static_cast<uint8_t>(settings.gatewayPort >> 8);
    record[10] = settings.gatewayBaudIndex;
    return record;
}

DecodedSettings decodeLinkSettings(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kSettingsRecordSize)
        return {std::nullopt, SettingsDecodeError::Short};
    // The timing tables are indexed by baud index and converter kind: a damaged file must not
    // bring values into the program that the tables do not have.
    if (bytes[0] < 1 || bytes[0] > 8 || bytes[1] > 4 || bytes[2] > 4)
        return {std::nullopt, SettingsDecodeError::OutOfRange};
    LinkSettings s;
    s.comPort = bytes[0];
    s.baudIndex = bytes[1];
    s.converterKind = static_cast<ConverterKind>(bytes[2]);
    for (int i = 0; i < 4; ++i)
        s.gatewayAddress[i] = bytes[4 + i];
    s.gatewayPort = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
    s.gatewayBaudIndex = bytes[10];
    return {s, SettingsDecodeError::Short};
}

}  // namespace rxq
