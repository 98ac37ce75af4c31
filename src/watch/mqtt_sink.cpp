/*
 * Carries the outbox to an MQTT broker from a single thread, driven by repeated calls of pump().
 * Each call either opens a connection once the backoff has run out, or gives the library one turn
 * and then publishes what fits into the window. Acknowledgements come back through the library's
 * callbacks during that turn and let the outbox drop messages from its front. Any failure ends in
 * lost(), which discards the client and rewinds to the last removed message, so unacknowledged
 * ones are sent again and may arrive twice. Retained messages live in a map of their own and are
 * repeated on each accepted connection.
 */
#include "watch/mqtt_sink.h"

#include <mosquitto.h>
#include <netdb.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace rxq::watch {
namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr size_t kWindow = 50;  // messages in flight at once
constexpr std::chrono::milliseconds kFirstBackoff{500};
constexpr std::chrono::milliseconds kLongestBackoff{10000};

}  // namespace

// `host` and `port` may already be changed when this returns false. For "[::1]:1883" the host
// becomes "::1" and the rest ":1883".
bool parseBrokerAddress(const std::string& text, std::string& host, int& port, int defaultPort)
{
    port = defaultPort;
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (host.find(':') == std::string::npos || (!rest.empty() && rest.front() != ':'))
            return false;  // brackets hold an IPv6 address only
    } else {
        const size_t colon = text.find(':');
        if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)
            return false;  // a bare IPv6 address
        host = text.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : text.substr(colon);
    }
    // The rest starts with its colon, so "host:" leaves no digits and is refused. At most five
    // digits reach stoi, which keeps it from overflowing; a value such as 99999 is then caught by
    // the range check.
    if (!rest.empty()) {
        const std::string digits = rest.substr(1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoi(digits);
    }
    return !host.empty() && port >= 1 && port <= 65535;
}

HostLookup lookUpHost(const std::string& host, std::string& why)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // Only the result code matters here, so the address list is released at once.
    if (found)
        ::freeaddrinfo(found);
    if (result == 0)
        return HostLookup::Resolves;
    why = ::gai_strerror(result);
    return result == EAI_NONAME || result == EAI_NODATA ? HostLookup::Unknown : HostLookup::NotNow;
}

bool readMqttAuth(const std::string& path, std::string& user, std::string& password, std::string& error)
{
    const SecretFile secret = secretFile(path, std::getenv("CREDENTIALS_DIRECTORY"));
    std::ifstream in(secret.path);
    if (!in) {
        error = "cannot read the MQTT auth file " + secret.path + ": " + std::strerror(errno);
        return false;
    }
    if (!secretUsable(secret, "MQTT auth file", error))
        return false;
    std::getline(in, user);
    std::getline(in, password);
    // A file with CRLF line ends would otherwise leave a carriage return at the end of the name
    // and the password.
    for (std::string* s : {&user, &password})
        if (!s->empty() && s->back() == '\r')
            s->pop_back();
    if (user.empty()) {
        error = "the MQTT auth file " + path + " has no user name on its first line";
        return false;
    }
    return true;
}

MqttSink::MqttSink(Outbox& outbox) : outbox_(outbox) { mosquitto_lib_init(); }

MqttSink::~MqttSink()
{
    // The client has to go before the library's own cleanup.
    if (client_)
        mosquitto_destroy(client_);
    mosquitto_lib_cleanup();
}

void MqttSink::start(const MqttOptions& options)
{
    options_ = options;
    // Due at once, so the pump() below makes the first attempt without a backoff.
    nextTry_ = std::chrono::steady_clock::now();
    pump();
}

void MqttSink::connect()
{
    // A new client each time: the old one's unacknowledged messages are ours to send again, in
    // order, not the library's.
    if (client_)
        mosquitto_destroy(client_);
    client_ = mosquitto_new(options_.clientId.c_str(), true, this);
    if (!client_)
        return;
    mosquitto_connect_callback_set(client_, &MqttSink::onConnect);
    mosquitto_publish_callback_set(client_, &MqttSink::onPublish);
    mosquitto_log_callback_set(client_, &MqttSink::onLog);
    // The will has to be set before connecting, since it travels in the connect packet. The broker
    // publishes it, retained, if the connection breaks without a proper disconnect; 7 is the
    // length of "offline".
    mosquitto_will_set(client_, options_.statusTopic.c_str(), 7, "offline", 1, true);
    if (!options_.user.empty())
        mosquitto_username_pw_set(client_, options_.user.c_str(), options_.password.c_str());
    tlsError_.clear();
    if (options_.tls) {
        // The broker's certificate must chain to the CA given and be made out to the host named:
        // without both, the password and the readings would go to whoever answers.
        const MqttTls& t = *options_.tls;
        // The library takes a null pointer, not an empty string, as "not given".
        auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        // No passphrase prompt: the key was checked to need none.
        auto noPassphrase = [](char*, int, int, void*) { return 0; };
        if (t.systemCas)
            mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        if (mosquitto_tls_set(client_, orNull(t.caFile), orNull(t.caPath), orNull(t.certFile), orNull(t.keyFile),
                              noPassphrase) != MOSQ_ERR_SUCCESS ||
            mosquitto_tls_opts_set(client_, 1 /* SSL_VERIFY_PEER */, nullptr, nullptr) != MOSQ_ERR_SUCCESS ||
            mosquitto_tls_insecure_set(client_, false) != MOSQ_ERR_SUCCESS) {
            tlsError_ = "the CA, the client certificate or its key could not be loaded";
            // Handled like a failed connection: the text set above makes lost() report a refusal,
            // and the next attempt comes after the backoff and loads the files again.
            lost();
            return;
        }
    }
    if (mosquitto_connect_async(client_, options_.host.c_str(), options_.port, kKeepAliveSeconds) != MOSQ_ERR_SUCCESS)
        lost();
}

// Ends the current connection or attempt and schedules the next. The client is destroyed here, so
// callers must return without touching it, and it must not be called from within a library
// callback.
void MqttSink::lost()
{
    if (client_) {
        mosquitto_destroy(client_);
        client_ = nullptr;
    }
    // A TLS complaint before the broker accepted us is a refusal; one later is a connection lost.
    if (!tlsError_.empty() && !connected_)
        sayTlsFailure();
    else if (!saidGone_) {
        if (everConnected_)
            std::fprintf(stderr, "rxqctl: the broker %s:%d is gone; the readings wait for it\n", options_.host.c_str(),
                         options_.port);
        else
            std::fprintf(stderr, "rxqctl: the broker %s:%d cannot be reached; the readings wait for it\n",
                         options_.host.c_str(), options_.port);
        saidGone_ = true;
    }
    connected_ = false;
    tlsError_.clear();
    // Message ids belong to the destroyed client and mean nothing to the next one. Sending resumes
    // after the last removed message: with 10 removed and 14 sent, 11 to 14 go out again.
    inFlight_.clear();
    lastSent_ = removed_;
    // The wait is used first and doubled afterwards: 500 ms, then 1, 2, 4 and 8 seconds, then 10
    // seconds from there on. An accepted connection sets it back.
    nextTry_ = std::chrono::steady_clock::now() + backoff_;
    backoff_ = std::min(backoff_ * 2, kLongestBackoff);
}

void MqttSink::pump()
{
    outbox_.retryRemoval();  // a delivered message the database could not drop yet
    if (!client_) {
        if (std::chrono::steady_clock::now() >= nextTry_)
            connect();
        // connect() leaves no client when it fails, and the loop call below needs one.
        if (!client_)
            return;
    }
    // The timeout of 0 keeps this from waiting for the network. The callbacks run inside this
    // call, so connected_, refused_ and inFlight_ may have changed when it returns.
    if (mosquitto_loop(client_, 0, 1) != MOSQ_ERR_SUCCESS || refused_) {
        refused_ = false;
        lost();
        return;
    }
    if (connected_)
        publishWaiting();
}

void MqttSink::publishWaiting()
{
    if (inFlight_.size() >= kWindow)
        return;
    // Asks only for what the window has room for: with 30 in flight, at most 20 more.
    for (const OutMessage& m : outbox_.after(lastSent_, kWindow - inFlight_.size())) {
        int mid = 0;
        if (mosquitto_publish(client_, &mid, m.topic.c_str(), static_cast<int>(m.payload.size()), m.payload.data(), 1,
                              false) != MOSQ_ERR_SUCCESS) {
            lost();
            return;
        }
        // Noting the id after publishing is early enough, because its acknowledgement can only be
        // read by a later mosquitto_loop on this same thread.
        inFlight_[mid] = m.seq;
        lastSent_ = m.seq;
    }
}

void MqttSink::acknowledged(int mid)
{
    // The status and retained messages are acknowledged here too, but their ids were never noted,
    // so they leave the outbox alone.
    if (inFlight_.erase(mid) == 0)
        return;
    // Published in order: everything before the oldest still in flight has arrived.
    int64_t through = lastSent_;
    // Acknowledgements may come out of order. With 11 to 14 sent and 13 acknowledged first, 11 is
    // still in flight, so `through` is 10 and nothing is removed; once 11 arrives, 12 holds it at
    // 11. With nothing in flight it is the last one sent.
    for (const auto& [id, seq] : inFlight_)
        through = std::min(through, seq - 1);
    if (through > removed_) {
        outbox_.removeThrough(through);
        removed_ = through;
    }
}

void MqttSink::sayTlsFailure()
{
    if (!saidTls_)
        std::fprintf(stderr, "rxqctl: the broker %s:%d is refused: %s; nothing is sent to it, retrying\n",
                     options_.host.c_str(), options_.port, tlsError_.c_str());
    // Said once until a connection is accepted. Setting saidGone_ as well keeps lost() from adding
    // that the broker is unreachable, and makes onConnect report its return.
    saidTls_ = true;
    saidGone_ = true;
    tlsError_.clear();
}

void MqttSink::onLog(mosquitto* client, void* self, int level, const char* text)
{
    auto& sink = *static_cast<MqttSink*>(self);
    // The library reports TLS failures only here, as "OpenSSL Error[n]: error:...:reason".
    const std::string line = text ? text : "";
    // Only the first complaint of an attempt is kept; later ones do not overwrite it.
    if (!(level & MOSQ_LOG_ERR) || line.find("OpenSSL") == std::string::npos || !sink.tlsError_.empty())
        return;
    // The reason is what follows the last colon; a line without one is used whole.
    const size_t colons = line.rfind(':');
    const auto* ssl = static_cast<const SSL*>(mosquitto_ssl_get(client));
    sink.tlsError_ = tlsRefusal(ssl ? SSL_get_verify_result(ssl) : 0, colons == std::string::npos ? line : line.substr(colons + 1),
                                sink.options_.host);
}

void MqttSink::setRetained(std::string_view topic, std::string_view payload)
{
    // An empty payload is stored like any other and its entry stays, so a removal made while
    // disconnected still reaches the broker on the next connection. Messages set before start()
    // wait here in the same way.
    auto it = retained_.find(topic);
    if (it == retained_.end())
        it = retained_.emplace(std::string(topic), std::string(payload)).first;
    else if (it->second == payload)
        return;
    else
        it->second.assign(payload);
    if (connected_ && client_)
        mosquitto_publish(client_, nullptr, it->first.c_str(), static_cast<int>(payload.size()), payload.data(), 1, true);
}

void MqttSink::publishRetained()
{
    for (const auto& [topic, payload] : retained_)
        mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, true);
}

void MqttSink::onConnect(mosquitto* client, void* self, int rc)
{
    auto& sink = *static_cast<MqttSink*>(self);
    if (rc != 0) {
        if (!sink.saidGone_)
            std::fprintf(stderr, "rxqctl: the broker %s:%d refused the connection: %s; retrying\n",
                         sink.options_.host.c_str(), sink.options_.port, mosquitto_connack_string(rc));
        sink.saidGone_ = true;
        sink.refused_ = true;  // the client goes once the library is out of its callback
        return;
    }
    // On a first connection that went through without trouble nothing was said before, so nothing
    // is said now.
    if (sink.saidGone_)
        std::fprintf(stderr, "rxqctl: the broker %s:%d is back; %zu waiting readings follow\n", sink.options_.host.c_str(),
                     sink.options_.port, sink.outbox_.size());
    sink.saidGone_ = false;
    sink.saidTls_ = false;
    sink.connected_ = true;
    sink.everConnected_ = true;
    sink.backoff_ = kFirstBackoff;
    // Replaces the retained "offline" that the last will or an earlier end may have left on the
    // topic.
    mosquitto_publish(client, nullptr, sink.options_.statusTopic.c_str(), 6, "online", 1, true);
    sink.publishRetained();
}

void MqttSink::onPublish(mosquitto*, void* self, int mid) { static_cast<MqttSink*>(self)->acknowledged(mid); }

void MqttSink::finish(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Stops early once the outbox is empty and nothing awaits an acknowledgement. Because it goes
    // through pump(), a lost connection can still be retried within the limit.
    while (std::chrono::steady_clock::now() < end && (outbox_.size() > 0 || !inFlight_.empty())) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!connected_ || !client_)
        return;
    int mid = 0;
    // A clean disconnect makes the broker drop the will, so "offline" has to be published
    // explicitly.
    mosquitto_publish(client_, &mid, options_.statusTopic.c_str(), 7, "offline", 1, true);
    // Lets the status leave the socket before disconnecting, without waiting for its
    // acknowledgement. The bound of 100 turns of up to 10 ms adds about a second at most to the
    // limit.
    for (int i = 0; i < 100 && mosquitto_want_write(client_); ++i)
        mosquitto_loop(client_, 10, 1);
    mosquitto_disconnect(client_);
    mosquitto_loop(client_, 10, 1);
}

}  // namespace rxq::watch
