// The search's reply decoders on any bytes, for every model layout: the first byte picks the
// module's model and type, the second where the reply sits in the receive buffer, the third the
// numbering channel; the rest is the reply.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>

#include "modules/module_replies.h"

namespace {

struct Model {
    int modelCode;
    int typeCode;
};

// One of each layout the decoders tell apart.
constexpr std::array<Model, 17> kModels{{
    {5583, 0x80}, {5584, 0x80}, {5585, 0x82}, {5586, 0x80}, {5784, 0x83}, {5785, 0x83},
    {5786, 0x83}, {5883, 0x81}, {5886, 0x80}, {6183, 0x86}, {6184, 0x84}, {6243, 0x88},
    {6245, 0x86}, {6246, 0x86}, {6281, 0x88}, {6000, 0x00}, {5583, 0x83},
}};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRecord(const rxq::ModuleRecord& m)
{
    check(m.moduleName[7] == 0 && m.firmwareVersion[5] == 0);
    check(m.sensorTotal == std::accumulate(m.channelSensorCount.begin(), m.channelSensorCount.end(), 0));
}

void decodeAll(rxq::ModuleRecord m, int channel, const rxq::ReplyView& reply)
{
    rxq::decodeTypeCodes(m, reply);
    rxq::decodeFirmware(m, reply);
    rxq::decodeFaults(m, reply);
    rxq::decodeCounts(m, reply);
    rxq::decodeChannelMasks(m, reply);
    rxq::decodeWorkMode(m, reply);
    checkRecord(m);
    const auto before = m;
    if (!rxq::decodeNumbering(m, channel, reply))
        check(m.sensorNumbers == before.sensorNumbers && m.numbersLoaded == before.numbersLoaded);
    (void)rxq::countPairsStart(m);
    for (const rxq::NumberingRead& read : rxq::numberingReads(m))
        check(read.channels >= 0 && read.channels <= rxq::kChannels);

    // The name decides the model the other layouts are read by.
    rxq::decodeName(m, reply);
    check(m.modelCode == rxq::kGenericModelCode || (m.modelCode > rxq::kGenericModelCode && m.modelCode < 6583));
    rxq::decodeCounts(m, reply);
    checkRecord(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const Model model = kModels[data[0] % kModels.size()];
    const int offset = data[1] % 16;
    const int channel = static_cast<int>(data[2] % 10) - 1;  // -1 and 8 are not channels
    const std::span<const uint8_t> reply(data + 3, size - 3);

    rxq::ModuleRecord module;
    module.modelCode = model.modelCode;
    module.typeCode = model.typeCode;

    // On its own, as a view of exactly the bytes that came ...
    decodeAll(module, channel, rxq::ReplyView(reply));

    // ... and where the exchange leaves it: after the echo, in a buffer filled past the reply.
    rxq::LinkState state;
    state.rxBuffer.fill(0xA5);
    const size_t room = rxq::kRxBufferSize - static_cast<size_t>(offset);
    std::copy_n(reply.begin(), std::min(reply.size(), room), state.rxBuffer.begin() + offset);
    state.replyOffset = offset;
    decodeAll(module, channel, rxq::replyIn(state));
    state.replyOffset = rxq::kRxBufferSize + offset;  // a stale offset past the buffer
    decodeAll(module, channel, rxq::replyIn(state));
    return 0;
}
