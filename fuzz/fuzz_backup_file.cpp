// A bus backup file on any bytes: refused with one line, or read as a document that is written
// and read again to the same document. Nothing else: no crash, no second line, no value out of its
// range kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "check.h"
#include "backup/backup_json.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = rxq::backup::parseBackup(text);
    if (const auto* error = std::get_if<rxq::backup::ParseError>(&parsed)) {
        check(!error->line.empty());
        return 0;
    }
    const auto& doc = std::get<rxq::backup::BusBackup>(parsed);
    for (const auto& m : doc.modules) {
        check(m.address >= 0 && m.address <= 255 && m.channels.size() <= 8);
        for (const auto& c : m.channels)
            for (const auto& u : c.units)
                check(!u.number || (*u.number >= 0 && *u.number <= 64));
    }
    const nlohmann::json once = rxq::backup::backupJson(doc);
    const auto again = rxq::backup::parseBackup(once.dump());
    check(std::holds_alternative<rxq::backup::BusBackup>(again));
    check(rxq::backup::backupJson(std::get<rxq::backup::BusBackup>(again)) == once);
    return 0;
}
