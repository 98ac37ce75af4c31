#include "watch/discovery.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>

#include "link/commands.h"
#include "watch/json_text.h"

namespace rxq::watch {
namespace {

struct DigitalLayout {
    int bits = 8;
    bool activeLow = false;
};

// How many states a digital field holds: a 6183's bytes (active low), a 6184 IO unit's one state
// (its ID's family 0x3A), the four inputs and four outputs of ITU kind 6, else eight.
DigitalLayout digitalLayout(const ModuleInfo& module, int kind)
{
    if (module.model == 6183)
        return {8, true};
    if (module.model == 6184 && kind == 0x3A)
        return {1, false};
    if (kind == 6)
        return {4, false};
    return {};
}

// Node and object ids allow letters, digits, _ and - only.
std::string idText(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            c = '_';
    return out;
}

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

std::string discoveryNode(const std::string& bus, int address) { return idText("rxq5300_" + bus + "_" + hexByteText(address)); }

std::string moduleAvailabilityTopic(const std::string& topicPrefix, const std::string& bus, int address)
{
    return topicPrefix + "/" + bus + "/" + hexByteText(address) + "/availability";
}

std::vector<DiscoveredValue> discoveredValues(const Reading& r, const ModuleInfo& module,
                                              const DiscoveryOptions& options, bool sharedId)
{
    std::vector<DiscoveredValue> out;
    if (r.failed)
        return out;
    const std::string node = discoveryNode(r.bus, r.address);
    const std::string place = "c" + std::to_string(r.channel) + "u" + std::to_string(r.index);
    const std::string unit = r.unitId.empty() ? place : sharedId ? r.unitId + "_" + place : r.unitId;
    const std::string label = r.unitId.empty() || sharedId
                                  ? "channel " + std::to_string(r.channel) + " unit " + std::to_string(r.index)
                                  : r.unitId;
    const std::string device = jsonText({{"identifiers", nlohmann::json::array({node})},
                                         {"name", module.name + " " + hexByteText(r.address) + "H (" + r.bus + ")"},
                                         {"model", module.name},
                                         {"sw_version", module.firmware}});
    const std::string stateTopic = readingTopic(options.topicPrefix, r);
    const std::string stateTopicText = jsonText(stateTopic);
    const std::string availability = jsonText(nlohmann::json::array(
        {{{"topic", options.statusTopic}},
         {{"topic", moduleAvailabilityTopic(options.topicPrefix, r.bus, r.address)}},
         {{"topic", stateTopic}, {"value_template", kReadingAvailable}}}));
    const std::string all = jsonText("all");
    // `config`: the component's own members, their texts kept by the caller.
    auto add = [&](const char* component, const std::string& suffix, const std::string& name, JsonMembers config) {
        const std::string object = idText(unit + "_" + suffix);
        const std::string nameText = jsonText(name);
        // Ids keep to letters, digits, _, - (and the component's "."): their JSON is the text in quotes.
        const std::string uniqueId = "\"" + node + "_" + object + "\"";
        const std::string entityId = "\"" + std::string(component) + "." + node + "_" + object + "\"";
        config.insert(config.end(), {{"name", nameText},
                                     {"unique_id", uniqueId},
                                     {"default_entity_id", entityId},
                                     {"state_topic", stateTopicText},
                                     {"availability", availability},
                                     {"availability_mode", all},
                                     {"device", device}});
        out.push_back({component, object, options.prefix + "/" + component + "/" + node + "/" + object + "/config",
                       jsonObject(std::move(config))});
    };
    for (const Measure& m : kMeasures)
        if (r.*m.value) {
            const std::string texts[] = {jsonText(valueTemplate("value_json." + std::string(m.field))),
                                         jsonText(m.unit), jsonText(m.deviceClass), jsonText("measurement")};
            add("sensor", m.field, label + " " + m.label,
                {{"value_template", texts[0]},
                 {"unit_of_measurement", texts[1]},
                 {"device_class", texts[2]},
                 {"state_class", texts[3]}});
        }
    const DigitalLayout layout = digitalLayout(module, r.kind);
    const std::string set = layout.activeLow ? "'OFF'" : "'ON'";
    const std::string clear = layout.activeLow ? "'ON'" : "'OFF'";
    const std::string on = jsonText("ON");
    const std::string off = jsonText("OFF");
    for (const Digital& d : kDigitals)
        if (r.*d.value)
            for (int bit = 0; bit < layout.bits; ++bit) {
                const std::string state = jsonText(valueTemplate(set + " if (value_json." + std::string(d.field) +
                                                                 " | int(0)) | bitwise_and(" + std::to_string(1 << bit) +
                                                                 ") else " + clear));
                add("binary_sensor", std::string(d.field, 0, std::string(d.field).size() - 1) + std::to_string(bit),
                    label + " " + d.label + " " + std::to_string(bit),
                    {{"value_template", state}, {"payload_on", on}, {"payload_off", off}});
            }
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
    Known& k = values_[topic];
    k.address = address;
    k.missed = 0;
    if (!k.published || k.payload != payload) {
        configs.push_back({topic, payload});
        k.payload = payload;
    }
    k.published = true;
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
    std::set<std::string> seen;
    for (const Reading& r : pass) {
        if (r.failed)
            continue;  // offers no value
        auto offered = offered_.find(shapeOf(r));
        if (offered == offered_.end()) {
            const auto module = modules_.find(r.address);
            const ModuleInfo info = module != modules_.end() ? module->second : ModuleInfo{r.address, 0, {}, {}};
            std::vector<std::pair<std::string, std::string>> values;
            for (DiscoveredValue& v : discoveredValues(r, info, options_, r.sharedId))
                values.emplace_back(std::move(v.configTopic), std::move(v.payload));
            offered = offered_.emplace(shapeOf(r), std::move(values)).first;
        }
        for (const auto& [topic, payload] : offered->second) {
            seen.insert(topic);
            offer(topic, r.address, payload, configs);
        }
    }
    // A value is only missed where its module answered: a silent module says nothing of its units.
    for (auto& [topic, k] : values_) {
        const auto first = firstOf.find(k.address);
        if (!k.published || seen.count(topic) || first == firstOf.end() || !answered[k.address])
            continue;
        if (++k.missed >= options_.expirePasses) {
            configs.push_back({topic, {}});
            k.published = false;
        }
    }
    for (const auto& [address, first] : firstOf) {
        const std::string state = answered[address] ? "online" : "offline";
        std::string& last = availability_[address];
        if (last != state)
            configs.push_back({moduleAvailabilityTopic(options_.topicPrefix, first->bus, address), state});
        last = state;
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
