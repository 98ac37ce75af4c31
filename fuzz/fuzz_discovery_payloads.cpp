// The watch's discovery configs of a module whose name and firmware are whatever it sent: any
// bytes, invalid UTF-8 and control characters included, all eight and six of them without a
// terminating 0. Every payload is valid JSON and every node and object id keeps to the characters
// ids allow. Layout: eight name bytes, six firmware bytes, address byte, kind byte, flags byte (bit
// 0..5: temperature, humidity, volts, milliamps, inputs, outputs present; bit 6: a second unit with
// the same ID, both marked as sharing it; bit 7: the 6183's layout), the bus name and the unit ID as
// pieces, then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.h"
#include "byte_reader.h"
#include "json_check.h"
#include "watch/discovery.h"
#include "watch/sink_options.h"

using fuzz::check;

namespace {

FUZZ_CHECK_FUNCTION bool idCharacters(std::string_view id)
{
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A config is JSON or empty (removed); availability is a plain word. Checked as the discovery gives
// them: a first pass gives the config of every value its readings offer.
FUZZ_CHECK_FUNCTION void checkMessage(const rxq::watch::RetainedMessage& message)
{
    if (message.topic.ends_with("/availability"))
        check(message.payload == "online" || message.payload == "offline");
    else
        check(message.topic.ends_with("/config") && (message.payload.empty() || fuzz::validJson(message.payload)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ByteReader in({data, size});
    rxq::ModuleRecord m;
    for (char& c : m.moduleName)
        c = static_cast<char>(in.byte());
    for (char& c : m.firmwareVersion)
        c = static_cast<char>(in.byte());
    m.address = in.byte();
    const uint8_t kind = in.byte();
    const uint8_t flags = in.byte();
    m.modelCode = flags & 0x80 ? 6183 : 6184;
    const rxq::watch::ModuleInfo module = rxq::watch::discoveryModule(m);
    // Read within the arrays, each byte at most four printable characters once escaped.
    check(module.name.size() <= 4 * 8 && module.firmware.size() <= 4 * 6);
    for (const char c : module.name + module.firmware)
        check(c >= 0x20 && c < 0x7F);

    rxq::watch::Reading r;
    r.bus = text(in.piece());
    r.address = m.address;
    r.channel = kind & 7;
    r.index = kind >> 3;
    r.unitId = text(in.piece());
    r.kind = kind;
    r.text = text(in.bytes(in.rest().size()));
    if (flags & 0x01)
        r.temperature = 21.5;
    if (flags & 0x02)
        r.humidity = 40;
    if (flags & 0x04)
        r.volts = 3.3;
    if (flags & 0x08)
        r.milliamps = 12;
    if (flags & 0x10)
        r.inputs = kind;
    if (flags & 0x20)
        r.outputs = kind ^ 0xFF;
    const bool shared = flags & 0x40;

    const rxq::watch::DiscoveryOptions options{.topicPrefix = "rxq5300", .statusTopic = "rxq5300/status"};
    const std::string node = rxq::watch::discoveryNode(r.bus, r.address);
    check(idCharacters(node));

    // The first pass publishes every value of its readings: the configs of each, checked once.
    rxq::watch::Discovery discovery(options);
    discovery.addModule(module);
    r.sharedId = shared;
    rxq::watch::Pass pass;
    pass.reserve(2);
    pass.push_back(r);
    if (shared) {
        pass.push_back(std::move(r));
        pass.back().index ^= 1;
    }
    // homeassistant/<component>/<node>/<object>/config, the object of the characters ids allow
    const std::string heads[] = {"homeassistant/sensor/" + node + "/", "homeassistant/binary_sensor/" + node + "/"};
    for (const rxq::watch::RetainedMessage& message : discovery.pass(pass)) {
        checkMessage(message);
        if (!message.topic.ends_with("/config"))
            continue;
        std::string_view object;
        for (const std::string& head : heads)
            if (message.topic.starts_with(head))
                object = std::string_view(message.topic).substr(head.size(), message.topic.size() - head.size() - 7);
        check(!object.empty() && idCharacters(object));
    }
    // A failed reading offers no value (the pass does not ask it for any).
    pass.front().failed = true;
    check(rxq::watch::discoveredValues(pass.front(), module, options, shared).empty());
    for (const rxq::watch::RetainedMessage& message : discovery.pass(pass))
        checkMessage(message);
    return 0;
}
