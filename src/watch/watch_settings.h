#pragma once
// What a watch is asked to do, as plain values: the modules and channel, the period, the sinks and
// their bounds. rxqctl maps its options onto these.
#include <cstddef>
#include <string>
#include <vector>

#include "watch/plausibility.h"

namespace rxq::watch {

struct WatchSettings {
    bool searchAll = false;    // every module a quick search finds, else `modules`
    std::vector<int> modules;  // their addresses
    int readChannel = 0;       // 0..7, or kAllChannels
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
    StepBounds steps;           // a larger step between passes is confirmed by a second read
};

}  // namespace rxq::watch
