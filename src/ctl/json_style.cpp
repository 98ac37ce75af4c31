/*
 * Turns addresses and times into their JSON form and prints whole documents.
 */
#include "ctl/json_style.h"

#include <cstdio>
#include <string>

#include "watch/reading.h"

namespace rxq::ctl {

nlohmann::json addressJson(int address)
{
    // Room for two digits and the terminator; the mask keeps it at two, so 5 gives "05".
    char text[4];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(address) & 0xFFu);
    return text;
}

nlohmann::json timeJson(int64_t epochMs) { return watch::isoUtcTime(epochMs); }

void printJson(const nlohmann::json& doc)
{
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace rxq::ctl
