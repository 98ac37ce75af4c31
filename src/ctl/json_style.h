#pragma once
// rxqctl's JSON, one style for every subcommand's --json (a new subcommand uses these too): keys in
// lowerCamelCase; a module's address as the two hex digits typed on the command line and seen in
// the watch's topics and payloads ("01"); a time as ISO 8601 UTC with milliseconds, as in the
// payloads; a value not known is null. Each output has its schema in packaging/schemas.
#include <cstdint>

#include <nlohmann/json.hpp>

namespace rxq::ctl {

nlohmann::json addressJson(int address);
nlohmann::json timeJson(int64_t epochMs);
// The document indented on standard output, a stray byte of a module's text replaced rather than
// thrown on, then flushed: a reader of a pipe gets each document whole as it comes.
void printJson(const nlohmann::json& doc);

}  // namespace rxq::ctl
