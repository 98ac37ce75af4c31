// rxqctl watch over TLS to a real mosquitto with a CA made here: readings arrive with the CA
// given, and a broker whose certificate another CA signed, one made out to another name, or a
// plain-text port is refused with one line and hears no MQTT from the watch. Skipped when
// mosquitto or openssl is not installed.
#include <algorithm>

#include "support/mqtt_broker.h"
#include "watch_rig.h"

namespace rxq::watchtest {

using ::support::Broker;
using ::support::freeLoopbackPort;
using ::support::kSubscriber;
using ::support::mosquittoProgram;
namespace {

// Runs the watch as a child process against a mosquitto that has one plain-text port and three TLS
// listeners, and judges each run by its exit status, its stderr file and what a subscriber hears.
// SetUp makes the CAs and certificates first and starts the broker last, once every listener has
// been added. The tests share the folder dir, which holds keys, certificates, logs, the auth file
// and the stderr of the latest watch. Tests that look for readings start the subscriber before the
// watch.
const char* const kOpenssl = "/usr/bin/openssl";

class WatchTls : public WatchRig {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so without the programs no certificate is made and the
        // test body does not run.
        if (mosquittoProgram().empty() || !fs::exists(kSubscriber) || !fs::exists(kOpenssl))
            GTEST_SKIP() << "mosquitto, mosquitto_sub or openssl is not installed (Debian: mosquitto, "
                            "mosquitto-clients, openssl)";
        WatchRig::SetUp();
        // Both CAs come before the certificates, because makeCert reads ca.pem and ca.key. "other"
        // signs nothing: it is the wrong CA handed to the watch in the refusal test.
        ASSERT_TRUE(makeCa("ca") && makeCa("other"));
        ASSERT_TRUE(makeCert("by-address", "127.0.0.1", "IP:127.0.0.1"));
        ASSERT_TRUE(makeCert("by-name", "localhost", "DNS:localhost"));
        ASSERT_TRUE(makeCert("client", "rxqctl", "DNS:rxqctl"));
        // The Broker's own port is the plain-text one. The subscribers use it, and one refusal
        // case points the TLS watch at it.
        broker = std::make_unique<Broker>(dir, freeLoopbackPort());
        addressPort = freeLoopbackPort();
        broker->addTlsListener(addressPort, dir / "ca.pem", dir / "by-address.pem", dir / "by-address.key");
        namePort = freeLoopbackPort();
        broker->addTlsListener(namePort, dir / "ca.pem", dir / "by-name.pem", dir / "by-name.key");
        clientPort = freeLoopbackPort();
        // Same server certificate as on addressPort; the last argument makes this listener demand
        // a client certificate as well.
        broker->addTlsListener(clientPort, dir / "ca.pem", dir / "by-address.pem", dir / "by-address.key", true);
        ASSERT_TRUE(broker->start()) << fileText(dir / "mosquitto.log");
    }
    // googletest calls this after a skip or a failed assertion in SetUp too, so broker may still
    // be null, which reset() accepts. The broker goes before the base class takes down its own
    // state, because it was given dir to work in.
    void TearDown() override
    {
        broker.reset();
        WatchRig::TearDown();
    }

    // Waits for the program to end and counts status 0 as success. Its stderr lands in
    // openssl.log, the place to look when an ASSERT on a certificate fails.
    bool run(const std::vector<std::string>& args)
    {
        return Child(args, (dir / "openssl.log").string()).exitStatus(std::chrono::seconds(60)) == 0;
    }
    // One self-signed certificate with an unencrypted key, valid for two days. For "ca" it writes
    // ca.key and ca.pem with the subject "ca test CA"; the name in the subject keeps the two
    // issuers apart.
    bool makeCa(const std::string& name)
    {
        return run({kOpenssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                    "/CN=" + name + " test CA", "-keyout", (dir / (name + ".key")).string(), "-out",
                    (dir / (name + ".pem")).string()});
    }
    // Signed by "ca"; the key readable by the broker, which gives up root for its own user.
    bool makeCert(const std::string& name, const std::string& cn, const std::string& altName)
    {
        const std::string base = (dir / name).string();
        std::ofstream(base + ".ext") << "subjectAltName=" << altName << "\n";
        // Two steps: a new key with a signing request, then the CA's signature over that request.
        // The second is not tried when the first fails.
        const bool ok = run({kOpenssl, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + cn, "-keyout",
                             base + ".key", "-out", base + ".csr"}) &&
                        run({kOpenssl, "x509", "-req", "-in", base + ".csr", "-CA", (dir / "ca.pem").string(), "-CAkey",
                             (dir / "ca.key").string(), "-CAcreateserial", "-days", "2", "-extfile", base + ".ext",
                             "-out", base + ".pem"});
        // Read rights for group and others turn openssl's 0600 into 0644. The watch refuses a
        // client key with that mode, so tests that pass one must narrow it first.
        fs::permissions(base + ".key", fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
        return ok;
    }
    // Everything the broker hears from any listener, through its plain-text port.
    std::unique_ptr<Child> subscribe()
    {
        // With -v the topic is printed before the payload, which is why the tests can wait for a
        // topic followed by " {".
        return std::make_unique<Child>(std::vector<std::string>{kSubscriber, "-h", "127.0.0.1", "-p",
                                                                std::to_string(broker->port()), "-v", "-t", "#"});
    }
    // Only builds the command line; the caller starts it with Child. ca is a path or the word
    // "system", and the extra options in more go last.
    std::vector<std::string> watch(const std::string& address, const std::string& ca, std::vector<std::string> more = {})
    {
        const fs::path auth = dir / "auth";
        // An auth file already there is left as it is, mode included.
        // FilesThatCannotServeStopItAtTheStart relies on this when it widens the mode and then
        // calls watch() again.
        if (!fs::exists(auth)) {
            // The first line is the user name that the last test searches for in the broker's log.
            std::ofstream(auth) << "plant\ns3cret\n";
            fs::permissions(auth, fs::perms::owner_read | fs::perms::owner_write);
        }
        std::vector<std::string> args{"watch", "--address", "12", "--period", "0.3", "--count", "3", "--bus", "hall1",
                                      "--mqtt", address, "--mqtt-tls", ca, "--mqtt-auth", auth.string()};
        args.insert(args.end(), more.begin(), more.end());
        return ctl(args);
    }
    // The certificate stays the same and the key varies, so a foreign, locked or widely readable
    // key can be tried against it.
    std::vector<std::string> withClientKey(const std::string& key)
    {
        return {"--mqtt-cert", (dir / "client.pem").string(), "--mqtt-key", (dir / key).string()};
    }

    std::unique_ptr<Broker> broker;
    // The three TLS ports are 0 until SetUp has picked them.
    int addressPort = 0;
    int namePort = 0;
    int clientPort = 0;
};

TEST_F(WatchTls, ReadingsArriveWithTheBrokersCa)
{
    auto sub = subscribe();
    // Gives the subscriber time to connect and subscribe; a message that is not retained does not
    // reach a subscriber who comes later.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path errors = dir / "stderr";
    Child w(watch("127.0.0.1:" + std::to_string(addressPort), (dir / "ca.pem").string()), errors.string());
    EXPECT_EQ(w.exitStatus(std::chrono::seconds(60)), 0) << fileText(errors);
    EXPECT_TRUE(sub->readUntil("rxq5300/hall1/12/0/281101000012A552 {", std::chrono::seconds(30))) << sub->output();
    EXPECT_EQ(fileText(errors).find("refused"), std::string::npos) << fileText(errors);
}

// "system" is the TLS library's default CAs, as every OpenSSL program finds them.
TEST_F(WatchTls, TheSystemsCasAreTheTlsLibrarysDefaults)
{
    ::setenv("SSL_CERT_FILE", (dir / "ca.pem").c_str(), 1);
    ::setenv("SSL_CERT_DIR", (dir / "no-such-folder").c_str(), 1);
    // The watch inherits the two variables set above. With the folder pointing nowhere, the test's
    // CA is the one default CA it can find.
    auto sub = subscribe();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path errors = dir / "stderr";
    Child w(watch("127.0.0.1:" + std::to_string(addressPort), "system"), errors.string());
    // The status is kept and judged after the variables are unset, so they stay set no longer than
    // the watch runs and do not reach later tests in this process.
    const int status = w.exitStatus(std::chrono::seconds(60));
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("SSL_CERT_DIR");
    EXPECT_EQ(status, 0) << fileText(errors);
    EXPECT_TRUE(sub->readUntil("rxq5300/hall1/12/0/281101000012A552 {", std::chrono::seconds(30))) << sub->output();
    EXPECT_EQ(fileText(errors).find("refused"), std::string::npos) << fileText(errors);
}

TEST_F(WatchTls, ABrokerAskingForAClientCertificateTakesTheOneGiven)
{
    // Replaces the 0644 left by makeCert with 0600, without which the watch would refuse the key
    // before connecting.
    fs::permissions(dir / "client.key", fs::perms::owner_read | fs::perms::owner_write);
    auto sub = subscribe();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const fs::path errors = dir / "stderr";
    Child w(watch("127.0.0.1:" + std::to_string(clientPort), (dir / "ca.pem").string(), withClientKey("client.key")),
            errors.string());
    EXPECT_EQ(w.exitStatus(std::chrono::seconds(60)), 0) << fileText(errors);
    EXPECT_TRUE(sub->readUntil("rxq5300/hall1/12/0/281101000012A552 {", std::chrono::seconds(30))) << sub->output();
    EXPECT_EQ(fileText(errors).find("refused"), std::string::npos) << fileText(errors);
}

TEST_F(WatchTls, FilesThatCannotServeStopItAtTheStart)
{
    fs::permissions(dir / "client.key", fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(dir / "garbage.pem") << "not a certificate\n";
    // A sound key of another certificate. It gets mode 0600 below so that the mismatch is reported
    // and not the mode; by-name.key itself keeps 0644 for the mode case.
    fs::copy_file(dir / "by-name.key", dir / "foreign.key");
    fs::permissions(dir / "foreign.key", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(run({kOpenssl, "pkey", "-in", (dir / "client.key").string(), "-aes256", "-passout", "pass:x", "-out",
                     (dir / "locked.key").string()}));
    fs::permissions(dir / "locked.key", fs::perms::owner_read | fs::perms::owner_write);
    const std::string tls = "127.0.0.1:" + std::to_string(clientPort);
    const std::string ca = (dir / "ca.pem").string();
    // All command lines are built before the first run, and the first watch() call writes the auth
    // file. The folder case passes dir itself: it holds ca.pem, but not under the hashed name by
    // which OpenSSL looks up a CA in a folder.
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {watch(tls, (dir / "garbage.pem").string()), "the CA file " + (dir / "garbage.pem").string() + " holds no usable certificate"},
        {watch(tls, dir.string()), "the CA folder " + dir.string() + " holds no hashed certificate names"},
        {watch(tls, ca, withClientKey("foreign.key")), "does not belong to the certificate"},
        {watch(tls, ca, withClientKey("locked.key")), "is not usable, or needs a passphrase"},
        {watch(tls, ca, withClientKey("by-name.key")), "may be read by others (mode 0644); refused: chmod 600 " + (dir / "by-name.key").string()},
    };
    for (const Case& c : cases) {
        const fs::path errors = dir / "stderr";
        Child w(c.args, errors.string());
        // Status 4 is a refusal at the start, apart from the 1 of a watch that ran and lost its
        // readings.
        EXPECT_EQ(w.exitStatus(std::chrono::seconds(30)), 4) << fileText(errors);
        EXPECT_EQ(occurrences(fileText(errors), c.line), 1u) << fileText(errors);
    }
    // The auth file as well, as ssh does with its keys.
    fs::permissions(dir / "auth", fs::perms::others_read, fs::perm_options::add);
    const fs::path errors = dir / "stderr";
    Child w(watch(tls, ca), errors.string());
    EXPECT_EQ(w.exitStatus(std::chrono::seconds(30)), 4);
    EXPECT_EQ(occurrences(fileText(errors), "chmod 600 " + (dir / "auth").string()), 1u) << fileText(errors);
}

TEST_F(WatchTls, ABrokerThatFailsTheCheckIsRefusedWithOneLineAndHearsNoMqtt)
{
    // line is what follows the address in the message. The cases are, in order, the wrong CA, a
    // name-only certificate reached by address, an address-only one reached by name, the
    // plain-text port, and a missing client certificate.
    struct Case {
        std::string address;
        std::string ca;
        std::string line;
    } cases[] = {
        {"127.0.0.1:" + std::to_string(addressPort), "other.pem",
         "is refused: its certificate is not signed by the CA of --mqtt-tls"},
        {"127.0.0.1:" + std::to_string(namePort), "ca.pem", "is refused: its certificate is not made out to 127.0.0.1"},
        {"localhost:" + std::to_string(addressPort), "ca.pem", "is refused: its certificate is not made out to localhost"},
        {broker->address(), "ca.pem", "is refused: no TLS handshake there"},
        {"127.0.0.1:" + std::to_string(clientPort), "ca.pem", "is refused: it asks for a client certificate"},
    };
    auto sub = subscribe();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (const Case& c : cases) {
        const fs::path errors = dir / "stderr";
        Child w(watch(c.address, (dir / c.ca).string()), errors.string());
        // Nothing reached a sink, so the run says how many readings were lost and fails.
        EXPECT_EQ(w.exitStatus(std::chrono::seconds(60)), 1) << fileText(errors);
        const std::string said = fileText(errors);
        EXPECT_NE(said.find("readings did not reach the broker"), std::string::npos) << said;
        // The watch takes three rounds of readings, yet the refusal must appear once and not once
        // per round. The next check rules out a second refusal in other words.
        EXPECT_EQ(occurrences(said, "rxqctl: the broker " + c.address + " " + c.line), 1u) << said;
        EXPECT_EQ(occurrences(said, "is refused"), 1u) << said;
    }
    // A text that is not expected to come, so the call waits out its second and collects any late
    // message before the output is compared with nothing.
    sub->readUntil("\x01never", std::chrono::seconds(1));
    EXPECT_EQ(sub->output(), "") << "nothing reached the broker";
    const std::string log = fileText(dir / "mosquitto.log");
    // mosquitto logs a client's id and user name when it connects, so finding neither shows that
    // no MQTT login came through on any listener.
    EXPECT_EQ(log.find("as rxqctl-watch"), std::string::npos) << log;
    EXPECT_EQ(log.find("plant"), std::string::npos) << "the user name never reached it";
}

}  // namespace
}  // namespace rxq::watchtest
