#include "watch/mqtt_tls.h"

#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace rxq::watch {
namespace {

bool readable(const std::string& path, const std::string& what, std::string& error)
{
    std::ifstream in(path);
    if (in)
        return true;
    error = "cannot read the " + what + " " + path + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool tlsTrustFrom(const std::string& given, MqttTls& tls, std::string& error)
{
    const std::string path = given == "system" ? kSystemCaPath : given;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read the CA file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        tls.caPath = path;
        return true;
    }
    if (!readable(path, "CA file", error))
        return false;
    tls.caFile = path;
    return true;
}

bool tlsClientFrom(const std::string& cert, const std::string& key, MqttTls& tls, std::string& error)
{
    if (cert.empty() != key.empty()) {
        error = "--mqtt-cert and --mqtt-key come together";
        return false;
    }
    if (cert.empty())
        return true;
    if (!readable(cert, "client certificate", error) || !readable(key, "client key", error) ||
        !ownerOnlyFile(key, "client key", error))
        return false;
    tls.certFile = cert;
    tls.keyFile = key;
    return true;
}

std::string tlsRefusal(long verifyResult, const std::string& reason, const std::string& host)
{
    switch (verifyResult) {
    case X509_V_OK: return "no TLS handshake there (" + reason + "), a plain-text port perhaps";
    // libmosquitto checks the host name itself and fails the check without a code of its own.
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return "its certificate is not made out to " + host;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return std::string("its certificate is not signed by the CA of --mqtt-tls (") +
               X509_verify_cert_error_string(verifyResult) + ")";
    default: return std::string("its certificate is refused (") + X509_verify_cert_error_string(verifyResult) + ")";
    }
}

bool ownerOnlyFile(const std::string& path, const std::string& what, std::string& error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read the " + what + " " + path + ": " + std::strerror(errno);
        return false;
    }
    if ((st.st_mode & 077) == 0)
        return true;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = "the " + what + " " + path + " may be read by others (mode " + mode + "); refused: chmod 600 " + path;
    return false;
}

}  // namespace rxq::watch
