// The broker's TLS settings as the options give them, and secrets refused where others may read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "watch/mqtt_sink.h"
#include "watch/mqtt_tls.h"

namespace rxq::watch {
namespace {

namespace fs = std::filesystem;

// Checks how option values become TLS settings, secrets and a broker's address, and how refusals
// are worded. The fixture gives a test its own folder, and its helper writes files there with a
// chosen mode, since the mode decides whether a secret is accepted. The same two lines of user and
// password also serve as certificate and key, so the settings are expected to pass without real
// PEM content. Tests of functions that need no files stand outside the fixture.
class SecretFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders;
        // tests in one process reuse the path, which TearDown has removed.
        dir = fs::temp_directory_path() / ("rxq-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file(const std::string& name, fs::perms mode)
    {
        const fs::path p = dir / name;
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // mode changes. When a name is reused after a read-only mode, a user other than root
        // cannot reopen it, and the same text simply stays.
        std::ofstream(p) << "plant\ns3cret\n";
        // This replaces the whole mode, so the result does not depend on the umask the file was
        // created under.
        fs::permissions(p, mode);
        return p;
    }
    fs::path dir;
};

constexpr fs::perms kOwner = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(SecretFiles, AnAuthFileOthersMayReadIsRefusedNamingTheFix)
{
    struct Case {
        fs::perms mode;
        // Write permission for others is refused too, though it lets nobody read the password:
        // what matters is that the owner alone has access.
        bool ok;
    } cases[] = {{kOwner, true},
                 {fs::perms::owner_read, true},
                 {kOwner | fs::perms::group_read, false},
                 {kOwner | fs::perms::others_read, false},
                 {kOwner | fs::perms::others_write, false}};
    for (const Case& c : cases) {
        const fs::path auth = file("auth", c.mode);
        std::string user, password, error;
        EXPECT_EQ(readMqttAuth(auth, user, password, error), c.ok) << static_cast<int>(c.mode);
        if (!c.ok) {
            // The message must hold the complete command with the file's path, ready to be pasted.
            EXPECT_NE(error.find("chmod 600 " + auth.string()), std::string::npos) << error;
            EXPECT_EQ(error.find("s3cret"), std::string::npos);
        }
    }
}

TEST_F(SecretFiles, TrustIsACaFileAFolderOrTheSystems)
{
    const fs::path ca = file("ca.pem", kOwner);
    MqttTls tls;
    std::string error;
    ASSERT_TRUE(tlsTrustFrom(ca, tls, error));
    EXPECT_EQ(tls.caFile, ca.string());
    // Cleared so that the caFile set by the first call cannot reach the check below that a folder
    // leaves it empty.
    tls = {};
    // A folder finds its CAs only by the names `openssl rehash` gives them.
    EXPECT_FALSE(tlsTrustFrom(dir, tls, error));
    EXPECT_EQ(error, "the CA folder " + dir.string() + " holds no hashed certificate names, so no CA in it is found: " +
                         "openssl rehash " + dir.string());
    // The relative target resolves beside the link, to the ca.pem written above. The link's name
    // is what turns the refusal of the same folder into acceptance.
    fs::create_symlink("ca.pem", dir / "9d66eef0.0");
    ASSERT_TRUE(tlsTrustFrom(dir, tls, error)) << error;
    EXPECT_EQ(tls.caPath, dir.string());
    EXPECT_TRUE(tls.caFile.empty());
    EXPECT_FALSE(tlsTrustFrom(dir / "missing.pem", tls, error));
    // rfind from position 0 is a test for a prefix, which leaves the system's reason after the
    // path open.
    EXPECT_EQ(error.rfind("cannot read the CA file " + (dir / "missing.pem").string(), 0), 0u) << error;
}

TEST_F(SecretFiles, HashedNamesAreThoseOfOpensslRehash)
{
    // Near misses, all present at once: no dot, nothing after the dot, upper-case hex, a letter
    // for the number, seven digits instead of eight, and an r without its number.
    for (const char* name : {"ca.pem", "9d66eef0", "9d66eef0.", "9D66EEF0.0", "9d66eef0.x", "9d66eef.0", "9d66eef0.r"})
        file(name, kOwner);
    EXPECT_FALSE(holdsHashedCertificateNames(dir));
    file("9d66eef0.r1", kOwner);  // a revocation list counts as well
    EXPECT_TRUE(holdsHashedCertificateNames(dir));
}

TEST_F(SecretFiles, TheSystemsCasAreWhereTheTlsLibraryLooks)
{
    const char* oldFile = std::getenv("SSL_CERT_FILE");
    const char* oldDir = std::getenv("SSL_CERT_DIR");
    // Copied at once, because setenv below may invalidate the pointers getenv returned. An empty
    // string stands for a variable to be unset at the end.
    const std::string keepFile = oldFile ? oldFile : "", keepDir = oldDir ? oldDir : "";
    MqttTls tls;
    std::string error;
    ::setenv("SSL_CERT_FILE", (dir / "none.pem").c_str(), 1);
    ::setenv("SSL_CERT_DIR", (dir / "none").c_str(), 1);
    EXPECT_FALSE(tlsTrustFrom("system", tls, error));
    EXPECT_NE(error.find("the system has no CA certificates (neither " + (dir / "none.pem").string()), std::string::npos)
        << error;
    ::setenv("SSL_CERT_DIR", dir.c_str(), 1);  // a folder, as /etc/ssl/certs is, but without a CA's name
    EXPECT_FALSE(tlsTrustFrom("system", tls, error));
    // No ca.pem is written in this test, so the link points at nothing: the hashed name alone has
    // to satisfy the check.
    fs::create_symlink("ca.pem", dir / "9d66eef0.0");
    ASSERT_TRUE(tlsTrustFrom("system", tls, error)) << error;
    EXPECT_TRUE(tls.systemCas);
    EXPECT_EQ(tls.caPath, dir.string());
    // SSL_CERT_FILE still names a missing file, so the folder alone is taken over.
    EXPECT_TRUE(tls.caFile.empty());
    // Puts the environment back for later tests in the same process.
    for (const auto& [name, value] : {std::pair{"SSL_CERT_FILE", &keepFile}, {"SSL_CERT_DIR", &keepDir}})
        value->empty() ? ::unsetenv(name) : ::setenv(name, value->c_str(), 1);
}

TEST_F(SecretFiles, ABareNameIsTheServicesCredential)
{
    const fs::path credentials = dir / "credentials";
    fs::create_directories(credentials);
    std::ofstream(credentials / "mqtt-auth") << "plant\ns3cret\n";
    fs::permissions(credentials / "mqtt-auth", kOwner | fs::perms::group_read);  // as systemd's ACL shows it
    const std::string folder = credentials.string();
    struct Case {
        std::string given;
        // Null and empty both mean that no credentials folder was given, and the name then stays a
        // plain path.
        const char* folder;
        std::string path;
        bool credential;
    } cases[] = {
        {"mqtt-auth", folder.c_str(), folder + "/mqtt-auth", true},
        {"mqtt-auth", nullptr, "mqtt-auth", false},
        {"mqtt-auth", "", "mqtt-auth", false},
        {"other", folder.c_str(), "other", false},         // no such credential: a file in the working folder
        {"./mqtt-auth", folder.c_str(), "./mqtt-auth", false},
        {"/etc/rxq5300/mqtt-auth", folder.c_str(), "/etc/rxq5300/mqtt-auth", false},
        {"..", folder.c_str(), "..", false},
    };
    for (const Case& c : cases) {
        // A credential needs a name without any slash that exists as a file in the folder. So
        // \"./mqtt-auth\" stays a path, and so does \"..\", although that entry exists in every
        // folder.
        const SecretFile s = secretFile(c.given, c.folder);
        EXPECT_EQ(s.path, c.path) << c.given;
        EXPECT_EQ(s.credential, c.credential) << c.given;
    }
    // The credential is read though its mode shows a group bit; the same file elsewhere is refused.
    ::setenv("CREDENTIALS_DIRECTORY", folder.c_str(), 1);
    std::string user, password, error;
    EXPECT_TRUE(readMqttAuth("mqtt-auth", user, password, error)) << error;
    EXPECT_EQ(user, "plant");
    // The full path reaches the very same file but is no bare name, so the mode check applies and
    // the group bit refuses it.
    EXPECT_FALSE(readMqttAuth(credentials / "mqtt-auth", user, password, error));
    ::unsetenv("CREDENTIALS_DIRECTORY");
    // Without the variable the bare name means a file in the working folder, where the test counts
    // on finding none.
    EXPECT_FALSE(readMqttAuth("mqtt-auth", user, password, error));
}

TEST(PlainTextPassword, OnlyABrokerOnThisMachineGoesWithoutAWarning)
{
    for (const char* host : {"127.0.0.1", "127.3.4.5", "localhost", "::1", "[::1]"})
        EXPECT_TRUE(onLoopback(host)) << host;
    for (const char* host : {"10.0.0.7", "broker.plant", "128.0.0.1", "::2", "[fe80::1]", "localhost.evil", ""})
        EXPECT_FALSE(onLoopback(host)) << host;
}

TEST_F(SecretFiles, AClientCertificateComesWithAKeyOnlyItsOwnerReads)
{
    // The certificate is public, so its being readable by others must not matter; the same
    // openness in the key is refused below.
    const fs::path cert = file("client.pem", kOwner | fs::perms::others_read);
    MqttTls tls;
    std::string error;
    // Neither file given is a valid choice, a connection without a client certificate, while a
    // certificate without its key is an error.
    EXPECT_TRUE(tlsClientFrom("", "", tls, error));
    EXPECT_FALSE(tlsClientFrom(cert, "", tls, error));
    EXPECT_FALSE(tlsClientFrom(cert, file("open.key", kOwner | fs::perms::group_read), tls, error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    ASSERT_TRUE(tlsClientFrom(cert, file("client.key", kOwner), tls, error)) << error;
    EXPECT_EQ(tls.keyFile, (dir / "client.key").string());
}

TEST(TlsRefusal, SaysWhichCheckFailed)
{
    struct Case {
        // OpenSSL's verify result, where 0 means no certificate error was found, so the reason
        // text decides the line. For example, 0 with \"tlsv13 alert certificate required\" asks
        // for the client options, while 10 gives \"certificate has expired\" whatever the reason
        // says.
        long verify;
        const char* line;
        // Cases that leave this out get the reason of a peer that closes in the middle of the
        // handshake.
        const char* reason = "unexpected eof while reading";
    } cases[] = {
        {0, "no TLS handshake there (unexpected eof while reading), a plain-text port perhaps"},
        {0, "it asks for a client certificate (--mqtt-cert and --mqtt-key)", "tlsv13 alert certificate required"},
        {0, "it ends the TLS handshake (sslv3 alert bad certificate): is the client certificate one it trusts?",
         "sslv3 alert bad certificate"},
        {1, "its certificate is not made out to 127.0.0.1"},   // libmosquitto's own host name check
        {62, "its certificate is not made out to 127.0.0.1"},  // OpenSSL's
        {19, "its certificate is not signed by the CA of --mqtt-tls (self-signed certificate in certificate chain)"},
        {20, "its certificate is not signed by the CA of --mqtt-tls (unable to get local issuer certificate)"},
        {10, "its certificate is refused (certificate has expired)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tlsRefusal(c.verify, c.reason, "127.0.0.1"), c.line) << c.verify;
}

TEST(BrokerAddress, TlsDefaultsTo8883)
{
    std::string host;
    int port = 0;
    ASSERT_TRUE(parseBrokerAddress("broker.plant", host, port, kMqttTlsPort));
    EXPECT_EQ(port, 8883);
    // A port in the text wins over the default passed in.
    ASSERT_TRUE(parseBrokerAddress("broker.plant:1884", host, port, kMqttTlsPort));
    EXPECT_EQ(port, 1884);
}

}  // namespace
}  // namespace rxq::watch
