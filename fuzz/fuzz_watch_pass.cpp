// One pass of the watch (runWatch) over the fake serial line on the virtual clock, the far end
// answering every frame of the module read and the value reads with the next piece of the input,
// into a CSV log in /dev/shm. The watch ends with 0 or 1 (3 once the line is gone, said), the log
// is its header and whole rows, and every reading the watch counted in its summary is a row (good
// or failed), none lost: the lines the watch says go to memory for the run (which also spares the
// fuzzer their writes). Once the input is used up the line goes (a pulled converter) at the next
// frame: every frame after it would only repeat the silent path, retries and all, that empty
// answers reach as well (the seed `silent` has them), and the watch's end at a lost link is fuzzed.
// Layout: flags byte (bit 0: echo, bit 1: end rule, bit 2: every channel), the module's address,
// then the answers: a delay in ms and a piece each.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "byte_reader.h"
#include "check.h"
#include "csv_check.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/serial_port.h"
#include "readout/readout_bus.h"
#include "watch/reading.h"
#include "watch/watch_run.h"

using fuzz::check;

namespace {

class FakeWatchLink final : public rxq::watch::WatchLink, public rxq::ReadoutBus {
public:
    FakeWatchLink(fuzz::InputSerialLink& serial, bool echo, bool endRule)
        : serial_(serial), echo_(echo), endRule_(endRule)
    {
    }
    bool open(std::string& error) override
    {
        if (rxq::openSerialLink(serial_.link) != 1) {
            error = "the fake line did not open";
            return false;
        }
        serial_.state.echoPresent = echo_;
        serial_.state.replyEndRule = endRule_;
        serial_.state.replyOffset = rxq::shortFrameOffset(serial_.state);
        return true;
    }
    rxq::ReadoutBus& bus() override { return *this; }
    void close() override { rxq::closeSerialLink(serial_.link); }
    void print(const rxq::UnitReadout&, const rxq::ValueListing&, const std::vector<std::string>&, int64_t,
               int64_t) override
    {
        ++printed;
    }
    rxq::LinkContext& link() override { return serial_.link; }
    std::string tried() const override { return "device /fuzz/com1"; }
    std::string lostLine() const override { return "link lost: device /fuzz/com1 has gone"; }

    int printed = 0;

private:
    fuzz::InputSerialLink& serial_;
    bool echo_;
    bool endRule_;
};

// What the watch said of its run: its summary's readings and failed ones, or -1 without one.
struct Said {
    long readings = -1;
    long failed = -1;
    bool lost = false;
    bool linkLost = false;
};

Said saidOf(const std::string& lines)
{
    Said said;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        end = end == std::string::npos ? lines.size() : end;
        const std::string line = lines.substr(at, end - at);
        long passes = 0;
        if (std::sscanf(line.c_str(), "rxqctl: %ld full passes, %ld readings, %ld failed", &passes, &said.readings,
                        &said.failed) == 3)
            check(passes == 1);
        said.lost = said.lost || line.find("readings were lost") != std::string::npos;
        said.linkLost = said.linkLost || line.find("link lost: device /fuzz/com1 has gone") != std::string::npos;
        at = end + 1;
    }
    return said;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    const uint8_t address = input.byte();
    fuzz::InputSerialLink serial(input, flags & 1, 64);
    serial.goneWhenUsedUp();
    FakeWatchLink fake(serial, flags & 1, flags & 2);

    // One file for the process, each run's watch starting it anew ("w"), removed at the exit.
    static const struct LogFile {
        std::string path = "/dev/shm/fuzz_watch_pass." + std::to_string(getpid()) + ".csv";
        ~LogFile() { ::unlink(path.c_str()); }
    } logFile;
    const std::string& csv = logFile.path;
    rxq::watch::WatchSettings settings;
    settings.modules = {address};
    settings.readChannel = (flags & 4) ? rxq::kAllChannels : 0;
    settings.count = 1;
    settings.csv = csv;
    settings.csvAppend = false;
    char* saidText = nullptr;
    size_t saidSize = 0;
    std::FILE* const realStderr = stderr;
    stderr = open_memstream(&saidText, &saidSize);
    check(stderr != nullptr);
    const int code = rxq::watch::runWatch(settings, fake);
    std::fclose(stderr);
    stderr = realStderr;
    const Said said = saidOf(std::string(saidText, saidSize));
    std::free(saidText);
    // A lost link is said, and ends the watch before its one module's pass is stored.
    check(code == 0 || code == 1 || (code == 3 && serial.farEnd.gone() && said.linkLost));

    std::string log;
    if (std::FILE* const in = std::fopen(csv.c_str(), "rb")) {
        char chunk[16384];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            log.append(chunk, n);
        std::fclose(in);
    }
    check(!said.lost);  // a log in memory takes every row
    if (log.empty()) {
        check(said.readings < 0);  // no pass: the module read failed before it
        return 0;
    }
    const std::string header = rxq::watch::csvHeader();
    check(log.compare(0, header.size(), header) == 0);
    const auto records = fuzz::csvRecords(log);
    check(records.has_value());  // it ends with a whole record
    const size_t rows = records->size() - 1;
    // At most every unit of every channel of one module, one row each.
    check(rows <= 8 * 64 + 8);
    // The pass's every reading is a row, good or failed as the summary counts it (no summary: the
    // module read failed, no pass, no row); a watch that ends with 0 has read a pass.
    check(said.readings < 0 ? rows == 0 : said.readings == static_cast<long>(rows));
    long failed = 0;
    for (size_t i = 1; i < records->size(); ++i) {
        const std::span<const std::string_view> f = (*records)[i];
        check(f.size() == 17 && (f[13] == "0" || f[13] == "1") && f[15] == "1" && f[16] == "1");
        failed += f[13] == "1";
    }
    check(said.readings < 0 || said.failed == failed);
    check(code != 0 || rows > 0);
    check(code != 3 || rows == 0);
    return 0;
}
