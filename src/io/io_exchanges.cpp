#include "io/io_exchanges.h"

#include <algorithm>
#include <string_view>

#include "io/io_frames.h"
#include "link/exchange.h"
#include "link/reply_end.h"
#include "modules/module_replies.h"
#include "modules/module_table.h"
#include "platform/clock.h"
#include "sensordata/unit_reply_form.h"

namespace rxq {
namespace {

constexpr int kConfirmationLength = 4;  // "!", the module's address, CR

int exchangeFrame(LinkContext& link, const CommandFrame& frame, int replyLength)
{
    return exchangeCommand(link, frame.length, frame.data(), replyLength);
}

// The lead, the address, the byte, perhaps one more character, and CR: a reply of any other form
// is taken as none, so that noise never reaches the outputs.
ByteReply byteExchange(LinkContext& link, const CommandFrame& frame, Command command, uint8_t address,
                       std::string_view leads)
{
    resetReceive(link);
    ByteReply reply;
    {
        ReplyLayout known;
        known.inputByte = command == Command::Inputs6183;
        const ReplyLayoutGuard layout(link.state, known);
        reply.result = exchangeFrame(link, frame, commandInfo(command).reply.of(link.state.replyOffset));
    }
    if (reply.result >= 0) {
        const ReplyView view = replyIn(link.state);
        const int received = reply.result - link.state.replyOffset;
        const bool inForm = std::any_of(leads.begin(), leads.end(), [&](char lead) {
            return replyInForm(view, received, lead, address, kByteReplyLength) ||
                   replyInForm(view, received, lead, address, kByteReplyLongLength);
        });
        if (inForm)
            reply.byte = view.at(3);
        else
            reply.result = kReplyOutOfForm;
    }
    resetReceive(link);
    return reply;
}

// A confirmation: "!", the module's address, CR. The prescribed read keeps r + 1 bytes, which
// behind an echo does not always hold all four (the ITU address step reads one byte past its
// ten-byte echo); there only the bytes it holds are asked for.
bool confirmationInForm(const LinkState& state, int result, uint8_t address, int replyLength)
{
    const int offset = std::clamp(state.replyOffset, 0, kRxBufferSize);
    const int readable = replyLength + 1 - offset;
    const ReplyView reply = replyIn(state);
    if (readable >= kConfirmationLength)
        return replyInForm(reply, result - offset, kAccepted, address, kConfirmationLength);
    const auto digits = formatAddressDigits(address);
    const char expected[] = {kAccepted, digits[0], digits[1]};
    for (int i = 0; i < std::min(readable, 3); ++i)
        if (reply.character(static_cast<size_t>(i)) != expected[i])
            return false;
    return result - offset == std::max(readable, 0);
}

int confirmed(LinkContext& link, int result, uint8_t address, int replyLength)
{
    int outcome = result;
    if (result >= 0)
        outcome = confirmationInForm(link.state, result, address, replyLength) ? 0 : kAnsweredOtherwise;
    resetReceive(link);
    return outcome;
}

}  // namespace

ByteReply readDioInputs(LinkContext& link, uint8_t address)
{
    // A value read leads ">"; "!" is the grammar's other accepting lead. No single bit turns
    // one into the other, so taking both lets no noise through.
    constexpr char leads[] = {kDataFollows, kAccepted};
    return byteExchange(link, dioInputsFrame(address), Command::Inputs6183, address, std::string_view(leads, 2));
}

ByteReply writeDioOutputs(LinkContext& link, uint8_t address, uint8_t outputs)
{
    return byteExchange(link, dioOutputsFrame(address, outputs), Command::Outputs6183, address,
                        std::string_view(&kAccepted, 1));
}

int cappedUnitCount(int reported) { return std::clamp(reported, 0, kMaxNumbersPerChannel); }

namespace {

// One channel read of n units (of the `reported` the module counts), the reply length as the
// command list gives it for n; `take(i)` reads unit i once a reply in form has come: ">", the
// module's address, n records of `recordSize` bytes and CR, as the unit listings are checked.
template <typename Take>
int readUnits(LinkContext& link, const CommandFrame& frame, Command command, uint8_t address, int reported, int n,
              int recordSize, Take take)
{
    resetReceive(link);
    int result = exchangeFrame(link, frame, commandInfo(command).reply.of(link.state.replyOffset, n));
    if (result >= 0) {
        const int offset = std::clamp(link.state.replyOffset, 0, kRxBufferSize);
        const int received = std::clamp(result - offset, 0, kRxBufferSize - offset);
        const std::span<const uint8_t> reply(link.state.rxBuffer.data() + offset, static_cast<size_t>(received));
        if (unitReplyForm(reply, address, n, recordSize, reported > n, false) == UnitReplyForm::Whole)
            for (int i = 0; i < n; ++i)
                take(i);
        else
            result = kReplyOutOfForm;
    }
    resetReceive(link);
    return std::min(result, 0);
}

}  // namespace

int readIoUnitIds(LinkContext& link, uint8_t address, int channel, int count, std::vector<UnitId>& ids)
{
    const int n = cappedUnitCount(count);
    ids.assign(static_cast<size_t>(n), UnitId{});
    return readUnits(link, ioUnitIdsFrame(address, channel), Command::IoUnitIds, address, count, n, 8, [&](int i) {
        for (int b = 0; b < 8; ++b)
            ids[static_cast<size_t>(i)][static_cast<size_t>(b)] = replyByte(link.state, 5 + 8 * i + b);
    });
}

int readIoUnitStates(LinkContext& link, uint8_t address, int channel, int count, std::vector<IoUnitState>& states)
{
    const int n = cappedUnitCount(count);
    states.assign(static_cast<size_t>(n), IoUnitState{});
    return readUnits(link, ioUnitStatesFrame(address, channel), Command::IoUnitStates, address, count, n, 2,
                     [&](int i) {
        states[static_cast<size_t>(i)] = {replyByte(link.state, 5 + 2 * i), replyByte(link.state, 6 + 2 * i)};
    });
}

int setIoUnitOutput(LinkContext& link, uint8_t address, int channel, int position, bool on)
{
    resetReceive(link);
    EchoOffsetGuard echo(link.state, kIoUnitOutputLength);
    const int replyLength = commandInfo(Command::IoUnitOutput).reply.of(link.state.replyOffset);
    const int result = exchangeFrame(link, ioUnitOutputFrame(address, channel, position, on), replyLength);
    return confirmed(link, result, address, replyLength);
}

int sendItuOutputFrame(LinkContext& link, uint8_t address, int channel, int number, uint8_t value)
{
    EchoOffsetGuard echo(link.state, kItuOutputLength);
    resetReceive(link);
    const int replyLength = commandInfo(Command::ItuOutput).reply.of(link.state.replyOffset);
    const int result = exchangeFrame(link, ituOutputFrame(address, channel, number, value), replyLength);
    return confirmed(link, result, address, replyLength);
}

namespace {

int ituChangeStep(LinkContext& link, uint8_t address, const CommandFrame& frame)
{
    const int replyLength = commandInfo(Command::ItuAddress).reply.of(link.state.replyOffset);
    link.state.replyOffset = link.state.echoPresent ? kItuChangeLength : 0;
    return confirmed(link, exchangeFrame(link, frame, replyLength), address, replyLength);
}

}  // namespace

int changeItuAddress(LinkContext& link, uint8_t address, int channel, int oldAddress, int newAddress)
{
    return ituChangeStep(link, address, ituAddressFrame(address, channel, oldAddress, newAddress));
}

int changeItuOffset(LinkContext& link, uint8_t address, int channel, int unitAddress, uint8_t code)
{
    return ituChangeStep(link, address, ituOffsetFrame(address, channel, unitAddress, code));
}

void restoreNormalOffset(LinkState& state) { state.replyOffset = shortFrameOffset(state); }

int downloadItuChange(LinkContext& link, uint8_t moduleAddress, const ItuChange& change)
{
    struct NormalOffsetAtEnd {
        LinkState& state;
        ~NormalOffsetAtEnd() { restoreNormalOffset(state); }
    } normal{link.state};
    if (change.oldAddress != change.newAddress) {
        resetReceive(link);
        link.clock.sleepMs(kItuStepPauseMs);
        if (const int r = changeItuAddress(link, moduleAddress, change.channel, change.oldAddress, change.newAddress))
            return r;
        link.clock.sleepMs(kItuAfterAddressMs);
    }
    if (change.offsetCode) {
        resetReceive(link);
        link.clock.sleepMs(kItuStepPauseMs);
        if (const int r = changeItuOffset(link, moduleAddress, change.channel, change.newAddress, *change.offsetCode))
            return r;
        link.clock.sleepMs(kItuAfterOffsetMs);
    }
    return 0;
}

}  // namespace rxq
