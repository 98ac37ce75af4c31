#include "core/control_lines.h"

namespace sim {

std::vector<std::string> takeControlLines(std::string& pending, std::string_view chunk)
{
    // Only the new bytes are searched and nothing is moved up, so a long line that comes in small
    // pieces costs no more than its length.
    std::vector<std::string> lines;
    for (size_t eol = chunk.find('\n'); eol != std::string_view::npos; eol = chunk.find('\n')) {
        pending += chunk.substr(0, eol);
        lines.push_back(pending);
        pending.clear();  // keeps its room for the next line
        chunk.remove_prefix(eol + 1);
    }
    pending += chunk;
    if (pending.size() > kControlPendingLimit)
        pending.clear();
    return lines;
}

}  // namespace sim
