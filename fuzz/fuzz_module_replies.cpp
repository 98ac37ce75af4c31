// The search's reply decoders and the form check of a reply on any bytes, for every model layout:
// the first byte picks the module's model and type (and is the address the form is checked
// against), the second where the reply sits in the receive buffer, the third the numbering channel;
// the rest is the reply.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>

#include "check.h"
#include "link/commands.h"
#include "modules/module_replies.h"

using fuzz::check;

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

void checkRecord(const rxq::ModuleRecord& m)
{
    check(m.moduleName[7] == 0 && m.firmwareVersion[5] == 0);
    check(m.sensorTotal == std::accumulate(m.channelSensorCount.begin(), m.channelSensorCount.end(), 0));
}

// A reply in form has exactly its length, its lead and CR where they belong; the $AA2 codes are
// only taken from one.
void checkForm(const rxq::ReplyView& reply, int received, uint8_t address)
{
    for (int length : {received, rxq::kTypeCodesReplyLength, 4, 3, 0}) {
        if (!rxq::replyInForm(reply, received, rxq::kAccepted, address, length))
            continue;
        check(length >= 4 && received == length && reply.at(0) == rxq::kAccepted);
        check(reply.at(static_cast<size_t>(length - 1)) == '\r');
    }
    if (rxq::typeCodesInForm(reply, received, address))
        check(rxq::replyInForm(reply, received, rxq::kAccepted, address, rxq::kTypeCodesReplyLength));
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
    const uint8_t address = data[0];
    const int received = static_cast<int>(std::min<size_t>(reply.size(), 1000));
    checkForm(rxq::ReplyView(reply), received, address);
    checkForm(rxq::ReplyView(reply), received - 1, address);

    // ... and where the exchange leaves it: after the echo, in a buffer filled past the reply.
    rxq::LinkState state;
    state.rxBuffer.fill(0xA5);
    const size_t room = rxq::kRxBufferSize - static_cast<size_t>(offset);
    std::copy_n(reply.begin(), std::min(reply.size(), room), state.rxBuffer.begin() + offset);
    state.replyOffset = offset;
    decodeAll(module, channel, rxq::replyIn(state));
    checkForm(rxq::replyIn(state), static_cast<int>(std::min(reply.size(), room)), address);
    state.replyOffset = rxq::kRxBufferSize + offset;  // a stale offset past the buffer
    decodeAll(module, channel, rxq::replyIn(state));
    checkForm(rxq::replyIn(state), received, address);
    return 0;
}
