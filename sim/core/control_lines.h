#pragma once
// The control channel's bytes (standard input or a control socket client) cut into lines: what
// came is gathered until its newline, whatever the pieces it came in.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The most of an unfinished line kept; a client that sends more without a newline loses it.
inline constexpr size_t kControlPendingLimit = 4096;

// Appends `chunk` to `pending` and takes out every complete line, in order, without its newline.
// What is left is the start of the next line, dropped once it is longer than kControlPendingLimit.
// `pending` starts empty and is then only what the last call left (it never holds a newline).
std::vector<std::string> takeControlLines(std::string& pending, std::string_view chunk);

}  // namespace sim
