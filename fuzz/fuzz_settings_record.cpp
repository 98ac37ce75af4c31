// The 12-byte link settings file as it may be found on disk: any length, any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "link/ipv4_text.h"
#include "link/settings_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const rxq::DecodedSettings decoded = rxq::decodeLinkSettings(bytes);
    if (!decoded.settings)
        return 0;
    const rxq::LinkSettings& s = *decoded.settings;
    if (s.comPort < 1 || s.comPort > 8 || s.baudIndex < 0 || s.baudIndex > 4)
        std::abort();
    (void)rxq::dottedText(s.gatewayAddress);

    // An accepted record saves back as it was read, but for its two spare bytes.
    const rxq::SettingsRecord again = rxq::encodeLinkSettings(s);
    for (size_t i = 0; i < again.size(); ++i)
        if (i != 3 && i != 11 && again[i] != bytes[i])
            std::abort();
    return 0;
}
