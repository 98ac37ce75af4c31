#include "watch/discovery.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "link/commands.h"
#include "watch/json_text.h"

namespace rxq::watch {
namespace {

// bits is the number of binary sensors a field becomes; activeLow makes a cleared bit read as ON.
struct DigitalLayout {
    int bits = 8;
    bool activeLow = false;
};

// How many states a digital field holds: a 6183's bytes (active low), a 6184 IO unit's one state
// (its ID's family 0x3A), the four inputs and four outputs of ITU kind 6, else eight.
DigitalLayout digitalLayout(const ModuleInfo& module, int kind)
{
    // The model is asked before the kind, so a 6183 keeps eight bits even for a reading of kind 6.
    if (module.model == 6183)
        return {8, true};
    if (module.model == 6184 && kind == 0x3A)
        return {1, false};
    if (kind == 6)
        return {4, false};
    return {};
}

// Node and object ids allow letters, digits, _ and - only.
std::string idText(std::string text)
{
    for (char& c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            c = '_';
    return text;
}

// One row per analogue value. field serves twice, as the key read from the published JSON and as
// the end of the object id, so it has to match the reading's JSON; value is a member pointer that
// lets one loop test and handle every row.
struct Measure {
    const char* field;
    const char* deviceClass;
    const char* unit;
    const char* label;
    const std::optional<double> Reading::*value;
};

constexpr Measure kMeasures[] = {
    {"temperature", "temperature", "°C", "temperature", &Reading::temperature},
    {"humidity", "humidity", "%", "humidity", &Reading::humidity},
    {"volts", "voltage", "V", "voltage", &Reading::volts},
    {"milliamps", "current", "mA", "current", &Reading::milliamps},
};

// field must be a plural ending in a single letter: discoveredValues cuts that letter to name the
// bits, "inputs" giving "input0", "input1" and so on.
struct Digital {
    const char* field;
    const char* label;
    const std::optional<int> Reading::*value;
};

constexpr Digital kDigitals[] = {{"inputs", "input", &Reading::inputs}, {"outputs", "output", &Reading::outputs}};

// A template that gives the field of this unit's payload exactly, and nothing for a failed
// reading (whose payload has no values): the hub then keeps the entity unavailable instead of
// taking a stale or an empty state.
std::string valueTemplate(const std::string& expression)
{
    return "{% if not value_json.failed %}{{ " + expression + " }}{% endif %}";
}

// The entity is available while its unit gives readings: a failed one makes it unavailable.
constexpr const char* kReadingAvailable = "{{ 'offline' if value_json.failed else 'online' }}";

}  // namespace

std::string discoveryNode(const std::string& bus, int address)
{
    return idText(joinedText({"rxq5300_", bus, "_", hexByteText(address)}));
}

std::string moduleAvailabilityTopic(const std::string& topicPrefix, const std::string& bus, int address)
{
    return joinedText({topicPrefix, "/", bus, "/", hexByteText(address), "/availability"});
}

namespace {

// The parts of a value's config that follow from the value alone (its words, unit, class and
// template), written once for the process. A config's members are in the JSON library's key order
// (by name); these parts sit between those of the reading:
//   {"availability":…,"availability_mode":"all","default_entity_id":"<component>.<node>_<object>",
//    "device":… MIDDLE <label> NAME_END ,"state_topic":…,"unique_id":"<node>_<object> TAIL
struct ValueParts {
    std::string suffix;   // of the object id: "_temperature", "_input3"
    std::string middle;   // ,"device_class":"temperature","name":   (the label's text follows)
    std::string nameEnd;  //  temperature","state_class":"measurement"
    std::string tail;     // ","unit_of_measurement":"°C","value_template":"…"}
};

const std::array<ValueParts, std::size(kMeasures)>& measureParts()
{
    static const auto parts = [] {
        std::array<ValueParts, std::size(kMeasures)> out;
        for (size_t i = 0; i < std::size(kMeasures); ++i) {
            const Measure& m = kMeasures[i];
            out[i] = {std::string("_") + m.field, std::string(",\"device_class\":") + jsonText(m.deviceClass) + ",\"name\":",
                      std::string(" ") + m.label + "\",\"state_class\":" + jsonText("measurement"),
                      "\",\"unit_of_measurement\":" + jsonText(m.unit) + ",\"value_template\":" +
                          jsonText(valueTemplate("value_json." + std::string(m.field))) + "}"};
        }
        return out;
    }();
    return parts;
}

// By active low, field and bit.
using BitParts = std::array<std::array<std::array<ValueParts, 8>, std::size(kDigitals)>, 2>;
const BitParts& bitParts()
{
    static const auto parts = [] {
        auto out = std::make_unique<BitParts>();
        for (int low = 0; low < 2; ++low)
            for (size_t d = 0; d < std::size(kDigitals); ++d)
                for (int bit = 0; bit < 8; ++bit) {
                    const std::string field = kDigitals[d].field;
                    const std::string digit = std::to_string(bit);
                    const std::string set = low ? "'OFF'" : "'ON'";
                    const std::string clear = low ? "'ON'" : "'OFF'";
                    (*out)[low][d][bit] = {
                        "_" + field.substr(0, field.size() - 1) + digit, ",\"name\":",
                        std::string(" ") + kDigitals[d].label + " " + digit + "\",\"payload_off\":" + jsonText("OFF") +
                            ",\"payload_on\":" + jsonText("ON"),
                        "\",\"value_template\":" +
                            jsonText(valueTemplate(set + " if (value_json." + field + " | int(0)) | bitwise_and(" +
                                                   std::to_string(1 << bit) + ") else " + clear)) +
                            "}"};
                }
        return out;
    }();
    return *parts;
}

}  // namespace

std::string_view DiscoveredValue::objectId() const
{
    std::string_view topic = configTopic;
    topic.remove_suffix(std::min(topic.size(), std::string_view("/config").size()));
    return topic.substr(topic.rfind('/') + 1);
}

std::vector<DiscoveredValue> discoveredValues(const Reading& r, const ModuleInfo& module,
                                              const DiscoveryOptions& options, bool sharedId)
{
    std::vector<DiscoveredValue> out;
    if (r.failed)
        return out;
    const DigitalLayout layout = digitalLayout(module, r.kind);
    size_t count = 0;
    for (const Measure& m : kMeasures)
        count += (r.*m.value).has_value();
    for (const Digital& d : kDigitals)
        count += (r.*d.value).has_value() ? static_cast<size_t>(layout.bits) : 0;
    out.reserve(count);
    const std::string node = discoveryNode(r.bus, r.address);
    const std::string place = "c" + std::to_string(r.channel) + "u" + std::to_string(r.index);
    const std::string unit = idText(r.unitId.empty() ? place : sharedId ? r.unitId + "_" + place : r.unitId);
    const std::string label = r.unitId.empty() || sharedId
                                  ? "channel " + std::to_string(r.channel) + " unit " + std::to_string(r.index)
                                  : r.unitId;
    // The label's text before its closing quote: a value's name is the label and the value's own
    // plain words, which need no escaping, so its text is this and those words.
    std::string labelOpen = jsonStringText(label);
    labelOpen.pop_back();
    const std::string stateTopicText = jsonStringText(readingTopic(options.topicPrefix, r));
    // The parts of the reading's configs around those of each value (see ValueParts).
    static const std::string kAvailableText = jsonText(kReadingAvailable);
    static const std::string kAllText = jsonText("all");
    const std::string head = joinedText(
        {"{\"availability\":[{\"topic\":", jsonStringText(options.statusTopic), "},{\"topic\":",
         jsonStringText(moduleAvailabilityTopic(options.topicPrefix, r.bus, r.address)), "},{\"topic\":", stateTopicText,
         ",\"value_template\":", kAvailableText, "}],\"availability_mode\":", kAllText,
         ",\"default_entity_id\":\""});
    const std::string device = joinedText(
        {"\",\"device\":{\"identifiers\":[\"", node, "\"],\"model\":", jsonStringText(module.name),
         ",\"name\":", jsonStringText(module.name + " " + hexByteText(r.address) + "H (" + r.bus + ")"),
         ",\"sw_version\":", jsonStringText(module.firmware), "}"});
    const std::string stateAndId = joinedText({",\"state_topic\":", stateTopicText, ",\"unique_id\":\""});
    const std::string nodeUnder = node + "_";
    auto add = [&](std::string_view component, const ValueParts& parts) {
        DiscoveredValue v{std::string(component),
                          joinedText({options.prefix, "/", component, "/", node, "/", unit, parts.suffix, "/config"}), {}};
        const std::string_view object = v.objectId();
        v.payload = joinedText({head, component, ".", nodeUnder, object, device, parts.middle, labelOpen, parts.nameEnd,
                                stateAndId, nodeUnder, object, parts.tail});
        out.push_back(std::move(v));
    };
    for (size_t i = 0; i < std::size(kMeasures); ++i)
        if (r.*kMeasures[i].value)
            add("sensor", measureParts()[i]);
    for (size_t d = 0; d < std::size(kDigitals); ++d)
        if (r.*kDigitals[d].value)
            for (int bit = 0; bit < layout.bits; ++bit)
                add("binary_sensor", bitParts()[layout.activeLow][d][static_cast<size_t>(bit)]);
    return out;
}

Discovery::Shape Discovery::shapeOf(const Reading& r)
{
    unsigned values = 0;
    for (const Measure& m : kMeasures)
        values = values << 1 | (r.*m.value ? 1 : 0);
    for (const Digital& d : kDigitals)
        values = values << 1 | (r.*d.value ? 1 : 0);
    return {r.bus, r.address, r.channel, r.index, r.unitId, r.sharedId, r.kind, values};
}

void Discovery::offer(const std::string& topic, int address, const std::string& payload,
                      std::vector<RetainedMessage>& configs)
{
    Known& k = values_[topic];  // a new one named by the topic in offered_
    k.address = address;
    k.missed = 0;
    k.seen = true;
    if (!k.published || (k.payload != &payload && *k.payload != payload))
        configs.push_back({topic, payload});
    k.payload = &payload;
    k.published = true;
}

void Discovery::addModule(const ModuleInfo& module)
{
    modules_[module.address] = module;
    // The configs are built again (the module may be named anew); each topic keeps what it sent,
    // and its own copy of its name.
    for (auto& [topic, k] : values_)
        if (k.payload && k.payload != &k.kept) {
            k.kept = *k.payload;
            k.payload = &k.kept;
        }
    for (auto it = values_.begin(); it != values_.end();) {
        const auto next = std::next(it);
        if (it->first.data() != it->second.keptTopic.data()) {
            auto node = values_.extract(it);
            node.mapped().keptTopic = node.key();
            node.key() = node.mapped().keptTopic;
            values_.insert(std::move(node));
        }
        it = next;
    }
    offered_.clear();
}

std::vector<RetainedMessage> Discovery::pass(const Pass& pass)
{
    std::vector<RetainedMessage> configs;
    std::map<int, const Reading*> firstOf;  // by address: the module's first reading of this pass
    std::map<int, bool> answered;           // by address: any reading of this pass came from the module
    for (const Reading& r : pass) {
        firstOf.emplace(r.address, &r);
        answered[r.address] = answered[r.address] || !noAnswer(r);
    }
    for (const Reading& r : pass) {
        if (r.failed)
            continue;  // offers no value
        Shape shape = shapeOf(r);
        auto offered = offered_.find(shape);
        if (offered == offered_.end()) {
            const auto module = modules_.find(r.address);
            const ModuleInfo info = module != modules_.end() ? module->second : ModuleInfo{r.address, 0, {}, {}};
            std::vector<DiscoveredValue> discovered = discoveredValues(r, info, options_, r.sharedId);
            std::vector<std::pair<std::string, std::string>> values;
            values.reserve(discovered.size());
            for (DiscoveredValue& v : discovered)
                values.emplace_back(std::move(v.configTopic), std::move(v.payload));
            offered = offered_.emplace(std::move(shape), std::move(values)).first;
        }
        for (const auto& [topic, payload] : offered->second)
            offer(topic, r.address, payload, configs);
    }
    // A value is only missed where its module answered: a silent module says nothing of its units.
    for (auto& [topic, k] : values_) {
        const bool seen = std::exchange(k.seen, false);
        const auto first = firstOf.find(k.address);
        if (!k.published || seen || first == firstOf.end() || !answered[k.address])
            continue;
        if (++k.missed >= options_.expirePasses) {
            configs.push_back({topic, {}});
            k.published = false;
        }
    }
    for (const auto& [address, first] : firstOf) {
        const std::string_view state = answered[address] ? "online" : "offline";
        Availability& last = availability_[address];
        if (last.state != state) {
            last.topic = moduleAvailabilityTopic(options_.topicPrefix, first->bus, address);
            configs.push_back({last.topic, state});
        }
        last.state = state;
    }
    return configs;
}

}  // namespace rxq::watch

namespace rxq::watch {

std::vector<RetainedMessage> Discovery::finish()
{
    std::vector<RetainedMessage> removed;
    for (auto& [topic, k] : values_)
        if (k.published && k.missed > 0) {
            removed.push_back({topic, {}});
            k.published = false;
        }
    return removed;
}

}  // namespace rxq::watch
