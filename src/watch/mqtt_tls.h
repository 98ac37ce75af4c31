#pragma once
// What the MQTT side needs to reach a broker across a network: TLS with the broker's certificate
// checked against a CA and its host name, an optional client certificate, and secrets in files
// only their owner may read.
#include <string>

namespace rxq::watch {

struct MqttTls {
    std::string caFile;  // a PEM file of the CAs trusted
    std::string caPath;  // or a folder of them (the system's, /etc/ssl/certs)
    std::string certFile;
    std::string keyFile;
};

constexpr int kMqttTlsPort = 8883;
constexpr const char* kSystemCaPath = "/etc/ssl/certs";

// `--mqtt-tls` names a CA file, a folder of CAs, or "system"; false with error set when it is
// none of them.
bool tlsTrustFrom(const std::string& given, MqttTls& tls, std::string& error);
// The client certificate and its key come together, the key only its owner's to read.
bool tlsClientFrom(const std::string& cert, const std::string& key, MqttTls& tls, std::string& error);
// The CA, certificate and key as the TLS library loads them: PEM that parses, a key that is not
// encrypted (a watch cannot be asked for a passphrase) and belongs to the certificate.
bool tlsFilesUsable(const MqttTls& tls, std::string& error);
// Why a TLS connection failed, from the certificate check's result (an X509_V_ERR code, 0 when
// the check passed or never ran) and the TLS library's reason: the broker's certificate not
// signed by the CA given, not made out to `host`, or no TLS spoken on that port.
std::string tlsRefusal(long verifyResult, const std::string& reason, const std::string& host);
// As ssh does with its keys: a file of secrets that others may read (any group or other bit) is
// refused, naming the fix; `what` names the file in the error.
bool ownerOnlyFile(const std::string& path, const std::string& what, std::string& error);

}  // namespace rxq::watch
