#pragma once
// Automation hubs find the watch's units by themselves through retained config messages
// (PREFIX/<component>/<node>/<object>/config): one per value of a unit, naming the topic the
// watch already publishes the unit's readings to. The configs are pure functions of a reading and
// its module; Discovery follows the passes and says which retained messages change: configs of
// values that appear, empty messages for those gone a number of passes, and each module's
// availability. Nothing here can drive an output: digital states are read-only binary sensors.
#include <compare>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "watch/reading.h"

namespace rxq::watch {

struct DiscoveryOptions {
    std::string prefix = "homeassistant";  // the hub's discovery prefix
    std::string topicPrefix;               // the watch's --topic
    std::string statusTopic;               // the watch's retained status, with its last will
    int expirePasses = 3;                  // answering passes without a value before its config goes
};

struct ModuleInfo {
    int address = 0;
    int model = 0;         // e.g. 5586; the 6183's digital bytes are active low
    std::string name;      // as the module reports it, e.g. "RXQ5586"
    std::string firmware;  // e.g. "V2.10"
};

// Views into the discovery's own texts, valid until its next call.
struct RetainedMessage {
    std::string_view topic;
    std::string_view payload;  // empty: the retained message is removed
    bool operator==(const RetainedMessage&) const = default;
};

// One value of a unit as the hub sees it.
struct DiscoveredValue {
    std::string component;  // "sensor" or "binary_sensor"
    std::string configTopic;  // PREFIX/<component>/<node>/<object>/config
    std::string payload;    // the config's JSON
    // The object id, unique within the module: the topic's level before "config".
    std::string_view objectId() const;
};

// "rxq5300_<bus>_<address>": the hub's node of a module, in the characters node ids allow.
std::string discoveryNode(const std::string& bus, int address);
// PREFIX/BUS/<address>/availability: "online" while the module answers, else "offline".
std::string moduleAvailabilityTopic(const std::string& topicPrefix, const std::string& bus, int address);
// The values a reading offers, each with its config; a failed reading or one without values
// offers none. `sharedId`: another unit of the module lists the same ID (ITU units may), so the
// object is told apart by its place (the reading's topic is its own already). Each entity is
// unavailable while the watch or the module is offline or its unit's reading failed.
std::vector<DiscoveredValue> discoveredValues(const Reading& r, const ModuleInfo& module,
                                              const DiscoveryOptions& options, bool sharedId);

class Discovery {
public:
    explicit Discovery(DiscoveryOptions options) : options_(std::move(options)) {}
    // What a topic last sent points into the object's own maps.
    Discovery(const Discovery&) = delete;
    Discovery& operator=(const Discovery&) = delete;
    void addModule(const ModuleInfo& module);
    // The retained messages one pass changes, configs before availability.
    std::vector<RetainedMessage> pass(const Pass& pass);
    // At the watch's end: the configs of values missing from the last pass are removed (nobody
    // else would remove them); the others stay, their entities unavailable by the watch's status.
    std::vector<RetainedMessage> finish();

private:
    struct Known {
        int address = 0;
        // The config last offered: one in offered_ (not copied), or `kept` once offered_ was cleared.
        const std::string* payload = nullptr;
        std::string kept;
        std::string keptTopic;
        int missed = 0;
        bool published = false;
        bool seen = false;  // offered by the pass going on
    };
    // What the configs of a reading follow from; a reading of the same shape offers the same.
    struct Shape {
        std::string bus;
        int address = 0;
        int channel = 0;
        int index = 0;
        std::string unitId;
        bool sharedId = false;
        int kind = 0;
        unsigned values = 0;  // which values it holds, a bit each
        auto operator<=>(const Shape&) const = default;
    };
    static Shape shapeOf(const Reading& r);
    // `payload` lies in offered_.
    void offer(const std::string& topic, int address, const std::string& payload,
               std::vector<RetainedMessage>& configs);

    DiscoveryOptions options_;
    std::map<int, ModuleInfo> modules_;
    // By shape: the configs (topic, payload) its values offered, so that a pass of readings like
    // the last builds no config again. Each entry stays unchanged until the map is cleared.
    std::map<Shape, std::vector<std::pair<std::string, std::string>>> offered_;
    // By config topic: a view of the topic in offered_, or of the value's own `keptTopic` once
    // offered_ was cleared.
    std::map<std::string_view, Known> values_;
    struct Availability {
        std::string_view state;  // the last sent
        std::string topic;
    };
    std::map<int, Availability> availability_;  // by module address
};

}  // namespace rxq::watch
