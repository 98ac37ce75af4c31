// The broker's TLS settings as the options give them, and secrets refused where others may read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "watch/mqtt_sink.h"
#include "watch/mqtt_tls.h"

namespace rxq::watch {
namespace {

namespace fs = std::filesystem;

// Writes small files with chosen permission bits and hands them to the functions that read the
// broker login and fill the MqttTls settings, checking what is accepted and what the error says.
// The tests after the fixture need no files: they check how a failed TLS connection is put into
// words and which port an address gets. No connection is made anywhere.
class SecretFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("rxq-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Sets the mode explicitly after writing, so the umask of the machine has no say in it. The
    // text is a login of two lines whatever the file is named.
    fs::path file(const std::string& name, fs::perms mode)
    {
        const fs::path p = dir / name;
        std::ofstream(p) << "plant\ns3cret\n";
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
        bool ok;
    } cases[] = {{kOwner, true},
                 {fs::perms::owner_read, true},
                 {kOwner | fs::perms::group_read, false},
                 {kOwner | fs::perms::others_read, false},
                 {kOwner | fs::perms::others_write, false}};
    for (const Case& c : cases) {
        // The same file is reused for each case. If the case before left it read-only and the
        // write can't open it, the old text, which is identical, stays and the new mode still
        // applies.
        const fs::path auth = file("auth", c.mode);
        std::string user, password, error;
        EXPECT_EQ(readMqttAuth(auth, user, password, error), c.ok) << static_cast<int>(c.mode);
        if (!c.ok) {
            // The error gives the full command to run, path included, but must not quote the
            // file's content.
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
    // The file holds no certificate at all, so acceptance here depends on the path and not on what
    // is inside.
    ASSERT_TRUE(tlsTrustFrom(ca, tls, error));
    EXPECT_EQ(tls.caFile, ca.string());
    // Cleared so that the empty caFile below proves a folder sets caPath alone, with nothing
    // carried over from the step before.
    tls = {};
    ASSERT_TRUE(tlsTrustFrom(dir, tls, error));
    EXPECT_EQ(tls.caPath, dir.string());
    EXPECT_TRUE(tls.caFile.empty());
    if (fs::is_directory(kSystemCaPath)) {
        tls = {};
        ASSERT_TRUE(tlsTrustFrom("system", tls, error));
        EXPECT_EQ(tls.caPath, kSystemCaPath);
    }
    EXPECT_FALSE(tlsTrustFrom(dir / "missing.pem", tls, error));
    // rfind() with position 0 matches at the start only, so this checks the beginning of the
    // message.
    EXPECT_EQ(error.rfind("cannot read the CA file " + (dir / "missing.pem").string(), 0), 0u) << error;
}

TEST_F(SecretFiles, AClientCertificateComesWithAKeyOnlyItsOwnerReads)
{
    // Readable by others on purpose: a certificate is public, and the permission rule is for the
    // key.
    const fs::path cert = file("client.pem", kOwner | fs::perms::others_read);
    MqttTls tls;
    std::string error;
    // Neither file given means no client certificate, which is fine; a certificate without its key
    // is not.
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
        long verify;
        const char* line;
        // The cases with a nonzero code keep this default, and it appears in none of their lines:
        // the reason text counts only when the certificate check itself reported nothing.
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
    // The port passed last is used when the address names none; the explicit 1884 below wins over
    // it.
    ASSERT_TRUE(parseBrokerAddress("broker.plant", host, port, kMqttTlsPort));
    EXPECT_EQ(port, 8883);
    ASSERT_TRUE(parseBrokerAddress("broker.plant:1884", host, port, kMqttTlsPort));
    EXPECT_EQ(port, 1884);
}

}  // namespace
}  // namespace rxq::watch
