#include "core/control_lines.h"

namespace sim {

std::vector<std::string> takeControlLines(std::string& pending, std::string_view chunk)
{
    // What was pending holds no newline: only the new bytes are searched, so a long line that
    // comes in small pieces costs no more than its length.
    const size_t searchFrom = pending.size();
    pending += chunk;
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t eol = pending.find('\n', searchFrom); eol != std::string::npos; eol = pending.find('\n', from)) {
        lines.push_back(pending.substr(from, eol - from));
        from = eol + 1;
    }
    pending.erase(0, from);
    if (pending.size() > kControlPendingLimit)
        pending.clear();
    return lines;
}

}  // namespace sim
