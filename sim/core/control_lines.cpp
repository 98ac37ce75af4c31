#include "core/control_lines.h"

namespace sim {

std::vector<std::string> takeControlLines(std::string& pending, std::string_view chunk)
{
    pending += chunk;
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t eol = pending.find('\n'); eol != std::string::npos; eol = pending.find('\n', from)) {
        lines.push_back(pending.substr(from, eol - from));
        from = eol + 1;
    }
    pending.erase(0, from);
    if (pending.size() > kControlPendingLimit)
        pending.clear();
    return lines;
}

}  // namespace sim
