#pragma once
// What the MQTT side needs to reach a broker across a network: TLS with the broker's certificate
// checked against a CA and its host name, an optional client certificate, and secrets in files
// only their owner may read.
#include <string>

namespace rxq::watch {

struct MqttTls {
    std::string caFile;  // a PEM file of the CAs trusted
    std::string caPath;  // or a folder of them, prepared with `openssl rehash`
    bool systemCas = false;  // the TLS library's default CAs (SSL_CERT_FILE, SSL_CERT_DIR), found above
    std::string certFile;
    std::string keyFile;
};

constexpr int kMqttTlsPort = 8883;

// `--mqtt-tls` names a CA file, a folder of CAs, or "system"; false with error set when it is
// none of them, a folder holds no hashed certificate names, or the system has no CAs at all.
bool tlsTrustFrom(const std::string& given, MqttTls& tls, std::string& error);
// Whether a folder holds the names `openssl rehash` gives (HASH.N, HASH.rN) by which the TLS
// library finds a CA: without them it finds none.
bool holdsHashedCertificateNames(const std::string& folder);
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

// A secret an option names: a bare name (no slash) is the systemd credential of that name when the
// service has a credentials folder holding it (`credentialsFolder`, $CREDENTIALS_DIRECTORY, may be
// null); anything else is the path given.
struct SecretFile {
    std::string path;
    bool credential = false;  // safe by construction: only the service may read it
};
SecretFile secretFile(const std::string& given, const char* credentialsFolder);
// ownerOnlyFile for a secret of an option; a credential passes.
bool secretUsable(const SecretFile& secret, const std::string& what, std::string& error);

// A password sent to a broker in plain text is worth one warning, unless the broker is on this
// machine (a loopback address or "localhost").
bool onLoopback(const std::string& host);

}  // namespace rxq::watch
