/*
 * Turns the TLS options of a broker connection into checked file paths, and a failed handshake
 * into a sentence for the user. tlsTrustFrom fills the CA side of an MqttTls and tlsClientFrom the
 * client side; tlsFilesUsable then loads the named files into a throwaway context, so it belongs
 * after both. The key's name passes through secretFile, and secretUsable decides whether its file
 * mode matters. Functions that take an error set it and return false at the first failure.
 */
#include "watch/mqtt_tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <arpa/inet.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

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

// No passphrase is ever asked for: an encrypted key fails to load.
int noPassphrase(char*, int, int, void*) { return 0; }

// The text after the last colon of the newest queued error, as in
// "error:code:library:function:reason". The queue is emptied too, so a later call cannot report
// this failure again.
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
    // The context serves this check alone and is freed on every return.
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (!ctx) {
        error = "the TLS library cannot start: " + lastTlsReason();
        return false;
    }
    // Has to be set before the key is loaded, or OpenSSL's default callback would prompt on the
    // terminal.
    SSL_CTX_set_default_passwd_cb(ctx.get(), &noPassphrase);
    // A CA folder is not opened here; tlsTrustFrom has judged it by its file names.
    if (!tls.caFile.empty() && SSL_CTX_load_verify_locations(ctx.get(), tls.caFile.c_str(), nullptr) != 1) {
        error = "the CA file " + tls.caFile + " holds no usable certificate (" + lastTlsReason() + ")";
        return false;
    }
    if (tls.certFile.empty())
        return true;
    // The certificate goes in before the key, because loading the key compares it with the
    // certificate already there.
    if (SSL_CTX_use_certificate_chain_file(ctx.get(), tls.certFile.c_str()) != 1) {
        error = "the client certificate " + tls.certFile + " is not usable (" + lastTlsReason() + ")";
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx.get(), tls.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        // Peeking leaves the error queued, so lastTlsReason below can still report any other
        // cause.
        if (ERR_GET_REASON(ERR_peek_last_error()) == X509_R_KEY_VALUES_MISMATCH) {
            ERR_clear_error();
            error = "the client key " + tls.keyFile + " does not belong to the certificate " + tls.certFile;
            return false;
        }
        error = "the client key " + tls.keyFile + " is not usable, or needs a passphrase (" + lastTlsReason() + ")";
        return false;
    }
    // Asks about the pair explicitly, without relying on the load to have compared them.
    if (SSL_CTX_check_private_key(ctx.get()) != 1) {
        error = "the client key " + tls.keyFile + " does not belong to the certificate " + tls.certFile;
        ERR_clear_error();
        return false;
    }
    return true;
}

namespace {

bool exists(const char* path)
{
    struct stat st {};
    return path && ::stat(path, &st) == 0;
}

// Where the TLS library looks for the system's CAs, its environment variables first.
std::string defaultCaLocation(const char* (*envName)(), const char* (*builtIn)())
{
    // A variable set to the empty string counts as unset.
    const char* env = std::getenv(envName());
    return env && *env ? env : builtIn();
}

}  // namespace

// Looks at names and opens no certificate; the first match is enough. "0a1b2c3d.0" matches: the
// first character that is no hex digit is the dot at 8, and the rest, "0", is a number. A folder
// that cannot be opened yields no entries and so false.
bool holdsHashedCertificateNames(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test comes first: it makes name[8] and name[9] valid to read.
        if (name.size() < 10 || name[8] != '.' || name.find_first_not_of("0123456789abcdef") != 8)
            continue;
        // For "0a1b2c3d.r0" the number starts at 10, past the r; a name ending at the r leaves an
        // empty serial and is passed over.
        const std::string serial = name.substr(name[9] == 'r' ? 10 : 9);
        if (!serial.empty() && serial.find_first_not_of("0123456789") == std::string::npos)
            return true;
    }
    return false;
}

// Expects a fresh MqttTls: with "system", a CA path left in it would count as found. "system" is a
// reserved word, so a file of that name has to be given as "./system".
bool tlsTrustFrom(const std::string& given, MqttTls& tls, std::string& error)
{
    if (given == "system") {
        // As every OpenSSL program finds them, SSL_CERT_FILE and SSL_CERT_DIR honoured; named here
        // as well since the MQTT library wants a CA file or folder beside its default ones.
        const std::string file = defaultCaLocation(&X509_get_default_cert_file_env, &X509_get_default_cert_file);
        const std::string dir = defaultCaLocation(&X509_get_default_cert_dir_env, &X509_get_default_cert_dir);
        // File and folder are both taken when both are there; one of them is enough.
        if (exists(file.c_str()))
            tls.caFile = file;
        if (holdsHashedCertificateNames(dir))
            tls.caPath = dir;
        if (tls.caFile.empty() && tls.caPath.empty()) {
            error = "--mqtt-tls system: the system has no CA certificates (neither " + file + " nor " + dir +
                    " holds any; the package ca-certificates installs them)";
            return false;
        }
        tls.systemCas = true;
        return true;
    }
    struct stat st {};
    if (::stat(given.c_str(), &st) != 0) {
        error = "cannot read the CA file " + given + ": " + std::strerror(errno);
        return false;
    }
    // Folders are sorted out before readable(), since opening a directory as a stream may succeed.
    if (S_ISDIR(st.st_mode)) {
        if (!holdsHashedCertificateNames(given)) {
            error = "the CA folder " + given + " holds no hashed certificate names, so no CA in it is found: " +
                    "openssl rehash " + given;
            return false;
        }
        tls.caPath = given;
        return true;
    }
    if (!readable(given, "CA file", error))
        return false;
    tls.caFile = given;
    return true;
}

bool tlsClientFrom(const std::string& cert, const std::string& key, MqttTls& tls, std::string& error)
{
    // True when exactly one of the two is given; with neither, the call succeeds and tls stays as
    // it was.
    if (cert.empty() != key.empty()) {
        error = "--mqtt-cert and --mqtt-key come together";
        return false;
    }
    if (cert.empty())
        return true;
    // The key may name a systemd credential; the certificate is always a plain path.
    const SecretFile secret = secretFile(key, std::getenv("CREDENTIALS_DIRECTORY"));
    if (!readable(cert, "client certificate", error) || !readable(secret.path, "client key", error) ||
        !secretUsable(secret, "client key", error))
        return false;
    // Set after every check has passed, and with the resolved key path, which may differ from the
    // option's text.
    tls.certFile = cert;
    tls.keyFile = secret.path;
    return true;
}

std::string tlsRefusal(long verifyResult, const std::string& reason, const std::string& host)
{
    switch (verifyResult) {
    // "certificate required" is tested before "alert" because OpenSSL's reason for it, "tlsv13
    // alert certificate required", contains both.
    case X509_V_OK:
        // Our check passed: the broker ended it, or never spoke TLS.
        if (reason.find("certificate required") != std::string::npos)
            return "it asks for a client certificate (--mqtt-cert and --mqtt-key)";
        if (reason.find("alert") != std::string::npos)
            return "it ends the TLS handshake (" + reason + "): is the client certificate one it trusts?";
        return "no TLS handshake there (" + reason + "), a plain-text port perhaps";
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
    // An expired certificate ends here, for example, with OpenSSL's own text in the brackets.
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
    // Any group or other bit refuses the file, write and execute included: 0640 & 077 leaves 040,
    // while 0600 and 0400 leave 0.
    if ((st.st_mode & 077) == 0)
        return true;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = "the " + what + " " + path + " may be read by others (mode " + mode + "); refused: chmod 600 " + path;
    return false;
}

SecretFile secretFile(const std::string& given, const char* credentialsFolder)
{
    // "." and ".." have no slash but would name existing folders, so they are excluded by hand.
    if (credentialsFolder && *credentialsFolder && !given.empty() && given.find('/') == std::string::npos &&
        given != "." && given != "..") {
        const std::string path = std::string(credentialsFolder) + "/" + given;
        // A name the folder does not hold falls through to an ordinary path, which secretUsable
        // then checks for its mode.
        if (exists(path.c_str()))
            return {path, true};
    }
    return {given, false};
}

bool secretUsable(const SecretFile& secret, const std::string& what, std::string& error)
{
    return secret.credential || ownerOnlyFile(secret.path, what, error);
}

// Judges the text alone and resolves no name: a host name other than "localhost" gives false even
// if it points to this machine.
bool onLoopback(const std::string& host)
{
    std::string bare = host;
    // "[::1]" becomes "::1", the form inet_pton accepts.
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    if (bare == "localhost")
        return true;
    in_addr v4 {};
    if (::inet_pton(AF_INET, bare.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return ::inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace rxq::watch
