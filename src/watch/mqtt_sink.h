#pragma once
// The watch's MQTT side: the messages of the outbox published in order at QoS 1 and removed once
// the broker has them, a retained status with a last will, and a reconnect with backoff while
// the broker is gone (said once when it goes and once when it is back), TLS when asked for, and
// retained state (discovery configs, availability) sent again on each connection. One thread:
// pump() is called between the bus exchanges.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "watch/mqtt_tls.h"
#include "watch/outbox.h"

struct mosquitto;

namespace rxq::watch {

struct MqttOptions {
    std::string host;
    int port = 1883;
    std::string statusTopic;  // PREFIX/BUS/status
    std::string clientId;
    std::string user;      // empty: none
    std::string password;
    std::optional<MqttTls> tls;  // none: plain text
};

// "host", "host:port", "[IPv6]" or "[IPv6]:port" (port 1..65535, `defaultPort` when left out); false
// for anything else, a bare IPv6 address among them (its colons would be taken for a port).
bool parseBrokerAddress(const std::string& text, std::string& host, int& port, int defaultPort = 1883);
// What a broker address that parseBrokerAddress refuses should have been, for the line that says so.
inline constexpr const char* kBrokerAddressForm = "HOST or HOST:PORT (an IPv6 address in brackets: [::1]:1883)";

enum class HostLookup { Resolves, Unknown, NotNow };
// Whether the broker's host resolves: Unknown when the name does not exist, NotNow when the name
// service cannot say at the moment (the watch goes on and the broker side tries again); `why` the
// resolver's words.
HostLookup lookUpHost(const std::string& host, std::string& why);
// A file of two lines, user name then password; false with error set when it cannot be read, may
// be read by others, or has no user name. The password is never part of the error.
bool readMqttAuth(const std::string& path, std::string& user, std::string& password, std::string& error);

class MqttSink {
public:
    explicit MqttSink(Outbox& outbox);
    ~MqttSink();
    MqttSink(const MqttSink&) = delete;
    MqttSink& operator=(const MqttSink&) = delete;

    // Starts the first connection; an unreachable broker is not an error, it is retried.
    void start(const MqttOptions& options);
    // Network work without waiting: reconnect when due, read acknowledgements, publish what waits.
    void pump();
    // At the end: up to `limit` to get what waits to the broker, then the status "offline" and a
    // clean disconnect.
    void finish(std::chrono::milliseconds limit);
    bool connected() const { return connected_; }
    // A retained message (an empty payload removes it), sent now when connected and again after
    // each reconnect; the same payload twice is sent once.
    void setRetained(std::string_view topic, std::string_view payload);

private:
    void connect();
    void lost();
    void publishWaiting();
    void acknowledged(int mid);
    void publishRetained();
    void sayTlsFailure();

    static void onConnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onLog(mosquitto*, void* self, int level, const char* text);

    Outbox& outbox_;
    MqttOptions options_;
    mosquitto* client_ = nullptr;
    bool connected_ = false;
    bool everConnected_ = false;
    bool saidGone_ = false;
    bool refused_ = false;
    std::chrono::steady_clock::time_point nextTry_{};
    std::chrono::milliseconds backoff_{500};
    std::map<int, int64_t> inFlight_;  // message id -> outbox seq
    int64_t lastSent_ = 0;             // outbox seq published last
    int64_t removed_ = 0;              // outbox seq acknowledged and removed through
    std::map<std::string, std::string, std::less<>> retained_;
    std::string tlsError_;  // the TLS library's complaint about this connection attempt
    bool saidTls_ = false;
};

}  // namespace rxq::watch
