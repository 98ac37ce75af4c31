#pragma once
// What the watch's settings ask of the broker and the hub: TLS, the discovery, a module's device.
#include <optional>
#include <string>

#include "modules/module_table.h"
#include "watch/discovery.h"
#include "watch/mqtt_sink.h"
#include "watch/watch_settings.h"

namespace rxq::watch {

// TLS for the broker when asked for (port 8883 when the address names none); false with error set
// when a CA, certificate or key cannot be used.
bool secureMqtt(const WatchSettings& settings, MqttOptions& mqtt, std::string& error);
// The discovery's settings, when asked for.
std::optional<DiscoveryOptions> discoveryOptions(const WatchSettings& settings, const MqttOptions& mqtt);

// A module as the hub's device shows it: its name and firmware as it reported them.
ModuleInfo discoveryModule(const ModuleRecord& m);

}  // namespace rxq::watch
