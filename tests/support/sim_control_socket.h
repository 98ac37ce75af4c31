#pragma once
// The control socket of a running rxqsim (--control-socket), one line and its answer at a time.
#include <string>

namespace support {

// Sends one control line and returns its answer ("ok", "error: ..."); empty when the socket could
// not be reached or did not answer within a few seconds.
std::string controlLine(const std::string& socketPath, const std::string& line);

}  // namespace support
