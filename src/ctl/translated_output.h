#pragma once
// rxqctl in English: its own texts are English already; the program's texts it prints (value
// lines, listings, the modules' messages) go through the English catalogue on their way out.
#include <string>
#include <vector>

namespace rxq::ctl {

// Takes "--lang en|zh" (or "--lang=...") out of the arguments wherever it stands, so that every
// subcommand accepts it. Returns false with `error` set for a missing or unknown language.
bool takeLanguageOption(std::vector<std::string>& args, std::string& error);

// From now on standard output and standard error show the program's texts in the current
// language, line by line (glibc's stdout and stderr are assignable streams).
void translateStandardStreams();

}  // namespace rxq::ctl
