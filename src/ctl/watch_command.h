#pragma once
// `rxqctl watch` and `rxqctl values --watch`: one loop reading modules at a period into sinks.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ctl/link_options.h"
#include "modules/module_table.h"
#include "watch/discovery.h"
#include "watch/mqtt_sink.h"
#include "watch/plausibility.h"

namespace rxq::ctl {

struct WatchArgs {
    std::string addresses;  // "01,1F" or "all"
    std::string channel = "0";
    std::string gateway;
    double periodSeconds = 5;
    int count = 0;  // passes; 0: until SIGINT or SIGTERM
    bool json = false;         // without a sink: each pass on standard output as JSON, else as lines
    std::string csv;
    bool csvAppend = true;     // values --watch starts its log anew
    std::string db;
    std::string mqtt;          // HOST[:PORT]
    std::string busName = "bus";
    std::string topic = "rxq5300";
    std::string mqttAuth;
    std::string mqttTls;       // a CA file, a folder of CAs, or "system"; empty: plain text
    std::string mqttCert;      // the client's certificate and key, for brokers that ask for one
    std::string mqttKey;
    std::string discovery;     // the hub's discovery prefix; empty: no discovery
    int discoveryExpire = 3;   // answering passes without a unit's value before its config goes
    size_t queueLimit = 10000;  // readings kept in memory for the broker and for the database each
    watch::StepBounds steps;    // a larger step between passes is confirmed by a second read
};

// The addresses of "01,1f,7A"; empty when one of them is not an address.
std::vector<int> parseAddressList(const std::string& text);
// CLI checks: a period in seconds (a finite 0.1..86400), and a bound of readings (1..10000000,
// digits only, so that no value wraps or saturates); empty when the text is one.
std::string checkPeriod(const std::string& text);
std::string checkQueue(const std::string& text);
inline constexpr size_t kMaxQueue = 10000000;

// Runs the watch to its end; the rxqctl exit code. SIGINT and SIGTERM end it within a second,
// the pass read so far stored as cut short and every sink flushed, and exit 0 unless readings were
// lost (1, with their count); a second signal ends it at once (1).
int runWatch(const CtlOptions& options, const WatchArgs& args);

// TLS for the broker when asked for (port 8883 when the address names none); false with error set
// when a CA, certificate or key cannot be used.
bool secureMqtt(const WatchArgs& args, watch::MqttOptions& mqtt, std::string& error);
// The discovery's settings, when asked for.
std::optional<watch::DiscoveryOptions> discoveryOptions(const WatchArgs& args, const watch::MqttOptions& mqtt);

// A module as the hub's device shows it: its name and firmware as it reported them.
watch::ModuleInfo discoveryModule(const ModuleRecord& m);

void addWatchCommand(CLI::App& app, CtlOptions& options);

}  // namespace rxq::ctl
