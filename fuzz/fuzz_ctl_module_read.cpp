// rxqctl's checked module read over the serial path on the virtual clock, with a far end that
// answers every frame with the next piece of the input: each parameter read checked by its form
// (paramReplyInForm, by model and echo), the type codes as two agreeing reads, the numbering as the
// listings are checked; then the configuration, work mode and reset confirmations. Whatever is
// taken must be in form when looked at again; the results are the documented ones; the reply
// offset is the short frames' afterwards. Layout: flags byte (bit 0: echo, bit 1: end rule, bits 2..4: the baud rate,
// fastest first: a text reply is looked at once a byte), the module as
// in fuzz_unit_listing, then the answers: a delay in ms and a piece each. Each read and step
// begins only while answers are left (whileInputLasts); the first write after the last answer
// finds the line gone (the converter pulled), so a read cut off there ends at the lost link
// instead of repeating the silent retries that empty answers reach as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "check.h"
#include "byte_reader.h"
#include "ctl/change_commands.h"
#include "input_serial_link.h"
#include "link/commands.h"
#include "link/exchange.h"
#include "link/reply_end.h"
#include "link/serial_port.h"
#include "modules/module_commands.h"
#include "modules/module_replies.h"
#include "readout/checked_reads.h"
#include "unit_module.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader input({data, size});
    const uint8_t flags = input.byte();
    rxq::ModuleRecord module = fuzz::unitModule(input);
    module.address = 0x32;

    fuzz::InputSerialLink serial(input, flags & 1, 64);
    serial.settings.baudIndex = static_cast<int>(rxq::kBaudRates.size()) - 1 - (flags >> 2) % 5;
    serial.goneWhenUsedUp();
    rxq::LinkState& state = serial.state;
    if (!serial.open(flags & 1, flags & 2))
        return 0;
    const int normalOffset = state.replyOffset;

    const auto paramRead = [&](const rxq::ParamRead& read) {
        const auto form = [&](const rxq::ReplyView& reply, int received) {
            return rxq::paramReplyInForm(read.which, reply, received, module, state.replyOffset);
        };
        const rxq::ReplyLayoutGuard layout(state, rxq::paramReplyLayout(read.which, module));
        const rxq::CheckedReply got =
            rxq::checkedReply(serial.link, rxq::shortFrame('$', module.address, read.command), read.which, form,
                                   read.decidesLayout ? 2 : 1);
        check(state.replyOffset == normalOffset);
        check(got.outOfForm <= got.answered && got.answered <= rxq::kParamReads);
        if (got.bytes)
            check(form(rxq::ReplyView(*got.bytes), static_cast<int>(got.bytes->size())));
    };
    const auto paramReads = [&] {
        for (const rxq::ParamRead& read : rxq::paramReads())
            fuzz::whileInputLasts(input, [&] { paramRead(read); });
    };
    const auto typeCodes = [&] {
        bool lost = false;
        if (const auto codes = rxq::ctl::agreedTypeCodes(serial.link, module.address, lost))
            check(codes->typeCode >= 0 && codes->typeCode <= 0xFF);
    };
    const auto numbering = [&] {
        const rxq::CheckedNumbering numbers = rxq::checkedNumbering(serial.link, module, rxq::kChannels);
        check(numbers.failedChannel < rxq::kChannels);
        check(state.replyOffset == normalOffset);
        for (size_t ch = 0; ch < module.numbersRead.size(); ++ch)
            check(module.numbersRead[ch] <= module.sensorNumbers[ch].size());
    };
    // The changes' confirmations: the configuration (old or new address), the work mode, the reset.
    const auto config = [&] {
        const int config = rxq::sendModuleConfig(serial.link, module, 0x05, 2);
        check(config == rxq::kModuleAccepted || config == rxq::kModuleNoAnswer || config == rxq::kConfigWrongAnswer ||
              config == rxq::kLinkLost);
        check(state.replyOffset == normalOffset);
    };
    const auto mode = [&] {
        const int mode = rxq::setStorageMode(serial.link, module.address);
        check(mode == 0 || mode == rxq::kModeNoAnswer || mode == rxq::kModeWrongAnswer || mode == rxq::kLinkLost);
    };
    const auto reset = [&] {
        const int reset = rxq::resetModule(serial.link, module.address);
        check(reset == rxq::kModuleAccepted || reset == rxq::kModuleRefused || reset == rxq::kModuleNoAnswer ||
              reset == rxq::kLinkLost);
        check(state.replyOffset == normalOffset);
    };
    fuzz::whileInputLasts(input, paramReads, typeCodes, numbering, config, mode, reset);
    rxq::closeSerialLink(serial.link);
    return 0;
}
