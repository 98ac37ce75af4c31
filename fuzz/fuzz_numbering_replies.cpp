// The sensor list's ID re-reads and the number download over the serial path, with a far end that
// answers every frame with the next piece of the input, for a module whose counts come from the
// input too (up to 255 a channel). Nothing may be read past the receive buffer or the tables, and
// the echo offset must be the short frames' again after the download, whatever came back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/link_state.h"
#include "link/serial_port.h"
#include "sensordata/number_download.h"
#include "sensordata/sensor_list_export.h"

namespace {

constexpr int kLongestAnswer = 700;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // flags (bit 0: echo, bit 1: numbers loaded, bit 2: mixed model), type code, eight channel
    // counts, the channel downloaded, 64 number codes, then the answers: a delay in ms and a piece each.
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    rxq::ModuleRecord module;
    module.address = 0x01;
    module.typeCode = input.byte();
    module.numbersLoaded = flags & 2;
    module.modelCode = flags & 4 ? 6245 : 5586;
    for (auto& count : module.channelSensorCount)
        count = input.byte();
    const int channel = input.byte() % rxq::kChannels;
    const std::vector<uint8_t> codes = input.bytes(64);

    fuzz::InputSerialLink serial(input, flags & 1, kLongestAnswer);
    rxq::LinkContext& link = serial.link;
    rxq::LinkState& state = serial.state;
    if (rxq::openSerialLink(link) != 1)
        return 0;
    state.echoPresent = flags & 1;
    state.replyOffset = rxq::shortFrameOffset(state);

    std::array<std::vector<rxq::IdRecord>, rxq::kChannels> ids{};
    for (int ch : rxq::exportedChannels(module.typeCode)) {
        rxq::ChannelIds read = rxq::readChannelIds(link, module, ch);
        if (read.result < 0)
            break;
        if (read.ids.size() != static_cast<size_t>(rxq::exportedSensorCount(module, ch)))
            std::abort();
        ids[static_cast<size_t>(ch)] = std::move(read.ids);
    }
    (void)rxq::sensorListText(module, ids);

    const rxq::DownloadReport report = rxq::sendNumberCodes(link, module, channel, codes);
    if (state.replyOffset != rxq::shortFrameOffset(state) || report.accepted.size() > codes.size())
        std::abort();
    rxq::closeSerialLink(link);
    return 0;
}
