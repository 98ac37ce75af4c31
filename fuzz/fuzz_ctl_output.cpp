// What rxqctl prints of a reply and of the module decoded from it: one line of printable text
// and a JSON object that serialises, whatever bytes the module sent. The first byte picks the
// model; the rest is the reply, read as every property at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ctl/escape_text.h"
#include "ctl/module_output.h"
#include "modules/module_replies.h"

namespace {

void checkOneLine(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> reply(data + 1, size - 1);
    checkOneLine(rxq::ctl::escapeBytes(reply));

    rxq::ModuleRecord module;
    module.address = data[0];
    module.typeCode = 0x80 + data[0] % 9;
    const rxq::ReplyView view(reply);
    rxq::decodeName(module, view);
    rxq::decodeTypeCodes(module, view);
    rxq::decodeFirmware(module, view);
    rxq::decodeFaults(module, view);
    rxq::decodeCounts(module, view);
    rxq::decodeWorkMode(module, view);
    const int slot = data[0] % rxq::kMaxModules;
    checkOneLine(rxq::ctl::moduleLine(slot, module));
    checkOneLine(rxq::ctl::moduleJson(slot, module).dump());
    return 0;
}
