/*
 * Translates the watch's settings into the broker's TLS options, the discovery's options and a
 * module's description for the hub.
 */
#include "watch/sink_options.h"

#include "link/escape_text.h"
#include "watch/mqtt_tls.h"

namespace rxq::watch {

bool secureMqtt(const WatchSettings& args, MqttOptions& mqtt, std::string& error)
{
    // Without --mqtt-tls, mqtt is left as it came.
    if (args.mqttTls.empty())
        return true;
    MqttTls tls;
    // The order matters: the first two calls fill tls, and tlsFilesUsable loads what they named.
    if (!tlsTrustFrom(args.mqttTls, tls, error) || !tlsClientFrom(args.mqttCert, args.mqttKey, tls, error) ||
        !tlsFilesUsable(tls, error))
        return false;
    if (!parseBrokerAddress(args.mqtt, mqtt.host, mqtt.port, kMqttTlsPort)) {
        error = std::string("--mqtt: expected ") + kBrokerAddressForm + ", not " + args.mqtt;
        return false;
    }
    mqtt.tls = tls;
    return true;
}

// Takes the status topic from mqtt, so that has to be set before this call.
std::optional<DiscoveryOptions> discoveryOptions(const WatchSettings& args, const MqttOptions& mqtt)
{
    if (args.discovery.empty())
        return std::nullopt;
    return DiscoveryOptions{.prefix = args.discovery,
                                   .topicPrefix = args.topic,
                                   .statusTopic = mqtt.statusTopic,
                                   .expirePasses = args.discoveryExpire};
}

ModuleInfo discoveryModule(const ModuleRecord& m)
{
    // Filled by position, so the order must follow ModuleInfo's.
    return {m.address, m.modelCode, fieldText(m.moduleName), fieldText(m.firmwareVersion)};
}

}  // namespace rxq::watch
