#pragma once
// Progress of long work on standard error. On a terminal one line rewritten in place after a
// carriage return, as often as it changes; into a file or a pipe, which keep every byte, a whole
// line at most every kProgressLineMs and the last one at the end, so a log reads line by line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rxq::ctl {

inline constexpr int64_t kProgressLineMs = 5000;

class ProgressLines {
public:
    ProgressLines(bool terminal, std::function<void(std::string_view)> write);
    // The state now, at `nowMs` of the work's clock.
    void show(const std::string& text, int64_t nowMs);
    // Ends the progress: the terminal's line closed, elsewhere the last state if not yet written.
    void end();

private:
    bool terminal_;
    std::function<void(std::string_view)> write_;
    std::string last_;
    bool lastWritten_ = true;
    bool any_ = false;
    int64_t writtenMs_ = 0;
};

}  // namespace rxq::ctl
