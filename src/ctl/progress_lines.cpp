/*
 * Turns show calls into writes timed by the caller's nowMs and, away from a terminal, keeps the
 * newest state for end to write.
 */
#include "ctl/progress_lines.h"

#include <utility>

namespace rxq::ctl {

ProgressLines::ProgressLines(bool terminal, std::function<void(std::string_view)> write)
    : terminal_(terminal), write_(std::move(write))
{
}

void ProgressLines::show(const std::string& text, int64_t nowMs)
{
    if (terminal_) {
        write_("\r" + text);
        any_ = true;
        return;
    }
    // Spaces that blank a longer line on a terminal are nothing to a file.
    last_ = text.substr(0, text.find_last_not_of(' ') + 1);
    lastWritten_ = false;
    // The first state goes out at once; after a line at 1000 ms the next waits until 6000.
    if (any_ && nowMs - writtenMs_ < kProgressLineMs)
        return;
    write_(last_ + "\n");
    any_ = true;
    lastWritten_ = true;
    writtenMs_ = nowMs;
}

void ProgressLines::end()
{
    if (terminal_) {
        if (any_)
            write_("\n");
        any_ = false;
        return;
    }
    if (!lastWritten_)
        write_(last_ + "\n");
    lastWritten_ = true;
}

}  // namespace rxq::ctl
