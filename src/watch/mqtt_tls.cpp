/*
 * Checks the files for a TLS connection and puts failures into words for the user. tlsTrustFrom
 * and tlsClientFrom fill an MqttTls from the options, tlsFilesUsable then loads its files into an
 * OpenSSL context of its own, so bad ones show without a broker, and tlsRefusal explains a
 * handshake that failed. The checks return false with error set and leave error alone on success.
 * The one state they share is OpenSSL's error queue, which has to be emptied after each failure so
 * that a later message does not pick up an old reason.
 */
#include "watch/mqtt_tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace rxq::watch {
namespace {

bool readable(const std::string& path, const std::string& what, std::string& error)
{
    // Opening the file tests the access rights of this very process, which the mode bits alone
    // would not tell.
    std::ifstream in(path);
    if (in)
        return true;
    error = "cannot read the " + what + " " + path + ": " + std::strerror(errno);
    return false;
}

// No passphrase is ever asked for: an encrypted key fails to load.
int noPassphrase(char*, int, int, void*) { return 0; }

// Takes the newest error and keeps the text after its last colon: "error:...:no start line"
// becomes "no start line". Emptying the queue means a second call for the same failure finds
// nothing.
std::string lastTlsReason()
{
    char text[256];
    ERR_error_string_n(ERR_peek_last_error(), text, sizeof text);
    ERR_clear_error();
    const std::string line = text;
    const size_t colon = line.rfind(':');
    return colon == std::string::npos ? line : line.substr(colon + 1);
}

}  // namespace

bool tlsFilesUsable(const MqttTls& tls, std::string& error)
{
    // The context serves only this check; the unique_ptr frees it on every return.
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (!ctx) {
        error = "the TLS library cannot start: " + lastTlsReason();
        return false;
    }
    SSL_CTX_set_default_passwd_cb(ctx.get(), &noPassphrase);
    // Only a CA file is loaded here; a folder in caPath is not looked into.
    if (!tls.caFile.empty() && SSL_CTX_load_verify_locations(ctx.get(), tls.caFile.c_str(), nullptr) != 1) {
        error = "the CA file " + tls.caFile + " holds no usable certificate (" + lastTlsReason() + ")";
        return false;
    }
    // Without a client certificate there is no key to check. With one, keyFile must be set as
    // well, which tlsClientFrom ensures.
    if (tls.certFile.empty())
        return true;
    // The certificate is loaded before the key, so that OpenSSL can compare the key with it as it
    // loads.
    if (SSL_CTX_use_certificate_chain_file(ctx.get(), tls.certFile.c_str()) != 1) {
        error = "the client certificate " + tls.certFile + " is not usable (" + lastTlsReason() + ")";
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx.get(), tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // A mismatch can already show while the key loads; it is told apart here so that the user
        // is not sent looking for a passphrase.
        if (ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH) {
            ERR_clear_error();
            error = "the client key " + tls.keyFile + " does not belong to the certificate " + tls.certFile;
            return false;
        }
        error = "the client key " + tls.keyFile + " is not usable, or needs a passphrase (" + lastTlsReason() + ")";
        return false;
    }
    if (SSL_CTX_check_private_key(ctx.get()) != 1) {
        error = "the client key " + tls.keyFile + " does not belong to the certificate " + tls.certFile;
        ERR_clear_error();
        return false;
    }
    return true;
}

bool tlsTrustFrom(const std::string& given, MqttTls& tls, std::string& error)
{
    const std::string path = given == "system" ? kSystemCaPath : given;
    // stat comes first because a folder and a file go to different fields: "system" normally ends
    // in caPath, a PEM file in caFile.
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
    // True when exactly one of the two is given. Both empty is valid and leaves tls unchanged.
    if (cert.empty() != key.empty()) {
        error = "--mqtt-cert and --mqtt-key come together";
        return false;
    }
    if (cert.empty())
        return true;
    // The checks stop at the first failure, so error describes that one, and tls is filled only
    // after all have passed.
    if (!readable(cert, "client certificate", error) || !readable(key, "client key", error) ||
        !ownerOnlyFile(key, "client key", error))
        return false;
    tls.certFile = cert;
    tls.keyFile = key;
    return true;
}

std::string tlsRefusal(long verifyResult, const std::string& reason, const std::string& host)
{
    // onLog passes 0, the value of X509_V_OK, when there is no SSL object, so the first case also
    // covers a connection that never reached the certificate check.
    switch (verifyResult) {
    case X509_V_OK:
        // Our check passed: the broker ended it, or never spoke TLS.
        if (reason.find("certificate required") != std::string::npos)
            return "it asks for a client certificate (--mqtt-cert and --mqtt-key)";
        // Asked after "certificate required", since that reason may contain the word "alert" too
        // and deserves the more exact answer.
        if (reason.find("alert") != std::string::npos)
            return "it ends the TLS handshake (" + reason + "): is the client certificate one it trusts?";
        return "no TLS handshake there (" + reason + "), a plain-text port perhaps";
    // libmosquitto checks the host name itself and fails the check without a code of its own.
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return "its certificate is not made out to " + host;
    // In these cases no chain could be built from the broker's certificate to a CA we trust;
    // OpenSSL's own text says which link was the problem.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return std::string("its certificate is not signed by the CA of --mqtt-tls (") +
               X509_verify_cert_error_string(verifyResult) + ")";
    // Takes the remaining codes, such as an expired certificate.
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
    // 077 covers the group and other bits: 0600 and 0400 leave 0 and pass, 0640 leaves 040 and is
    // refused.
    if ((st.st_mode & 077) == 0)
        return true;
    char mode[8];
    // The mask drops the file type bits, so at most four octal digits are printed, "0640" for
    // example, which fit the buffer.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = "the " + what + " " + path + " may be read by others (mode " + mode + "); refused: chmod 600 " + path;
    return false;
}

}  // namespace rxq::watch
