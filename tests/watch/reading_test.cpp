// A reading's forms: its topic, its JSON payload, its CSV row, and the broker address and auth
// file the MQTT side is given.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "watch/mqtt_sink.h"
#include "watch/reading.h"

namespace rxq::watch {
namespace {

// Checks the forms a reading is sent and stored in, and the parsing of the broker address and auth
// file. The reading built here is the common start: it has temperature and volts but no humidity
// or unit id, and tests change single fields to see what moves in the topic, payload or row.
Reading sample()
{
    Reading r;
    r.timeMs = 1798100102005;  // 2026-12-24T08:15:02.005Z
    r.bus = "hall1";
    r.address = 0x0A;
    r.channel = 3;
    r.index = 1;
    r.kind = 0x26;
    r.text = "(+24.000℃)(3.25V)";
    r.temperature = 24.0;
    r.volts = 3.25;
    return r;
}

TEST(Reading, TopicNamesTheUnitByItsIdOrElseItsIndex)
{
    Reading r = sample();
    EXPECT_EQ(readingTopic("plant/rxq5300", r), "plant/rxq5300/hall1/0A/3/1");
    // The id takes the place of the index at the end of the topic, so the topic no longer depends
    // on the unit's position.
    r.unitId = "261102000089A583";
    EXPECT_EQ(readingTopic("rxq5300", r), "rxq5300/hall1/0A/3/261102000089A583");
    r.unitId = "0151000000000000";
    // An id shared by two units would give both one topic, so the index is appended: id
    // 0151000000000000 at index 1 ends in \"0151000000000000_1\".
    r.sharedId = true;  // two ITU units of one kind and version on the channel
    EXPECT_EQ(readingTopic("rxq5300", r), "rxq5300/hall1/0A/3/0151000000000000_1");
}

TEST(Reading, PayloadCarriesUtcTimeAndTheValuesThereAre)
{
    const auto j = nlohmann::json::parse(readingPayload(sample()));
    EXPECT_EQ(j["time"], "2026-12-24T08:15:02.005Z");
    EXPECT_EQ(j["address"], "0A");
    EXPECT_EQ(j["kind"], "26");
    EXPECT_EQ(j["text"], "(+24.000℃)(3.25V)");
    EXPECT_EQ(j["temperature"], 24.0);
    EXPECT_EQ(j["volts"], 3.25);
    // A quantity not measured is present as null, whereas a failed reading leaves the key out
    // altogether.
    EXPECT_TRUE(j["humidity"].is_null());
    EXPECT_TRUE(j["id"].is_null());
    EXPECT_EQ(j["failed"], false);

    Reading failed = sample();
    failed.failed = true;
    const auto f = nlohmann::json::parse(readingPayload(failed));
    EXPECT_EQ(f["failed"], true);
    EXPECT_FALSE(f.contains("temperature")) << "a failed reading has no values, not stale ones";
}

// A text with a byte that is no UTF-8 (a module's garbled name or answer) still gives a payload.
TEST(Reading, PayloadOfATextWithAStrayByteIsStillJson)
{
    Reading r = sample();
    // The byte 0xff never occurs in UTF-8; the payload carries U+FFFD in its place, three bytes,
    // instead of failing.
    r.text = std::string("(+24.0\xff)");
    const auto j = nlohmann::json::parse(readingPayload(r));
    EXPECT_EQ(j["text"], "(+24.0\xEF\xBF\xBD)");
}

TEST(Reading, CsvRowsOfFailedReadingsSayWhyAndKeepTheRawBytes)
{
    Reading r = sample();
    r.failed = true;
    r.text = "no answer";
    r.pass = 7;
    // The local time at the front varies with the machine's zone, so the comparison starts after
    // 29 characters. The sample still holds 24.0 and 3.25, yet the value columns must be empty.
    EXPECT_EQ(csvRow(r).substr(29), ",0A,3,1,,,\"no answer\",,,,,,,1,,7,1\n") << csvRow(r);  // after the local time
    r.text = "outside -55..+125 ℃";
    r.raw = "E0070000";
    r.complete = false;
    // Now that there are raw bytes the kind column shows 26; in the row above, without any, it was
    // empty although the field was the same.
    EXPECT_EQ(csvRow(r).substr(29), ",0A,3,1,,26,\"outside -55..+125 ℃\",,,,,,,1,E0070000,7,0\n") << csvRow(r);
    const auto j = nlohmann::json::parse(readingPayload(r));
    EXPECT_EQ(j["reason"], "outside -55..+125 ℃");
    EXPECT_EQ(j["raw"], "E0070000");
    EXPECT_EQ(j["pass"], 7);
    EXPECT_EQ(j["complete"], false);
    EXPECT_FALSE(j.contains("temperature"));
}

TEST(BrokerAddress, HostAndOptionalPort)
{
    // Valid ports run from 1 to 65535. An IPv6 address needs brackets, since in \"fe80::1:1883\"
    // the last group could be address or port, and brackets around anything else are refused.
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 1883}, {"broker.plant:8883", true, "broker.plant", 8883},
        {"host:", false, "", 0},                {":1883", false, "", 0},
        {"host:0", false, "", 0},               {"host:65536", false, "", 0},
        {"host:12a", false, "", 0},
        {"[::1]:1884", true, "::1", 1884},      {"[::1]", true, "::1", 1883},
        {"[fe80::1%eth0]:1883", true, "fe80::1%eth0", 1883},
        {"::1", false, "", 0},                  {"fe80::1:1883", false, "", 0},
        {"[::1]1883", false, "", 0},            {"[::1", false, "", 0},
        {"[broker.plant]:1883", false, "", 0},  {"[]:1883", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(parseBrokerAddress(c.text, host, port), c.ok) << c.text;
        // Host and port are compared after success alone; what a refusal leaves in them is not
        // laid down here.
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(MqttAuth, TwoLinesAndErrorsThatNeverShowThePassword)
{
    const auto file = std::filesystem::temp_directory_path() / ("rxq-auth-" + std::to_string(::getpid()));
    // Windows line ends must not become part of the user name or password.
    std::ofstream(file) << "plant\r\ns3cret\r\n";
    // Without this the usual umask would leave the file readable by others, and it would be
    // refused for its mode.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string user, password, error;
    ASSERT_TRUE(readMqttAuth(file, user, password, error));
    EXPECT_EQ(user, "plant");
    EXPECT_EQ(password, "s3cret");
    // Rewriting keeps the owner-only mode, so the refusal comes from the empty user name.
    std::ofstream(file) << "\ns3cret\n";
    EXPECT_FALSE(readMqttAuth(file, user, password, error));
    EXPECT_EQ(error.find("s3cret"), std::string::npos);
    std::filesystem::remove(file);
    EXPECT_FALSE(readMqttAuth(file, user, password, error));
    // 32 characters cover the fixed wording and the slash that begins the absolute path.
    EXPECT_EQ(error.substr(0, 32), "cannot read the MQTT auth file /");
}

}  // namespace
}  // namespace rxq::watch
