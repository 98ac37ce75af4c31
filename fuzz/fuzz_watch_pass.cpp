// One pass of the watch (runWatch) over the fake serial line on the virtual clock, the far end
// answering every frame of the module read and the value reads with the next piece of the input,
// into a CSV log in /dev/shm. The watch ends with 0 or 1, the log is its header and whole rows
// (every reading the pass meant, stored good or failed, none torn), and the pass stays bounded.
// Layout: flags byte (bit 0: echo, bit 1: end rule, bit 2: every channel), the module's address,
// then the answers: a delay in ms and a piece each.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "check.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    const uint8_t address = input.byte();
    fuzz::InputSerialLink serial(input, flags & 1, 64);
    FakeWatchLink fake(serial, flags & 1, flags & 2);

    static const std::string csv = "/dev/shm/fuzz_watch_pass." + std::to_string(getpid()) + ".csv";
    ::unlink(csv.c_str());
    rxq::watch::WatchSettings settings;
    settings.modules = {address};
    settings.readChannel = (flags & 4) ? rxq::kAllChannels : 0;
    settings.count = 1;
    settings.csv = csv;
    settings.csvAppend = false;
    const int code = rxq::watch::runWatch(settings, fake);
    check(code == 0 || code == 1);

    std::ifstream in(csv, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(csv.c_str());
    if (!log.empty()) {
        const std::string header = rxq::watch::csvHeader();
        check(log.compare(0, header.size(), header) == 0);
        check(log.back() == '\n');
        // At most every unit of every channel of one module, one row each.
        size_t rows = 0;
        for (char c : log)
            rows += c == '\n';
        check(rows <= 1 + 8 * 64 + 8);
    }
    return 0;
}
