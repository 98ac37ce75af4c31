// The terminal and the module dialogs on what the operator types and what modules answer.
// Layout: a piece (16-bit length, bytes) typed into the command box, a byte for the current
// module's model (odd: a 6183), then the reply. Also the address and baud boxes on the typed text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "byte_reader.h"
#include "modules/module_config.h"
#include "modules/module_reset.h"
#include "modules/terminal.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in({data, size});
    const auto typedBytes = in.piece();
    const std::string box(typedBytes.begin(), typedBytes.end());
    const bool is6183 = in.byte() & 1;
    const rxq::ReplyView reply(in.rest());

    const std::string typed = rxq::terminalTypedFrame(box);
    check(typed.size() <= static_cast<size_t>(rxq::kTerminalTypedMax));
    const char first = typed.empty() ? '\0' : typed[0];
    const char fourth = typed.size() > 3 ? typed[3] : '\0';
    for (int model : {rxq::kTerminalNoModel, 6183, 6243, 6245})
        check(rxq::terminalFrameLength(first, model) >= 5 && rxq::terminalFrameLength(first, model) <= 12);
    const int nominal = rxq::terminalNominalReplyLength(first, fourth);
    check(nominal >= 4 && nominal <= 25);
    // At most three characters, "--" and ten hex pairs, or the nominal length.
    check(rxq::terminalAnswerText(typed, reply, is6183).size() <= 40);

    if (const auto address = rxq::parseAddressBox(box)) {
        check(box.size() == 2);
        (void)rxq::resetConfirmed(reply, *address);
    }
    const int baud = rxq::baudIndexOfText(box);
    check(baud >= -1 && baud <= 4);
    return 0;
}
