// The hub's discovery: the config of each value a unit offers, and what the passes change in the
// retained messages (configs that appear and go, and each module's availability).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "watch/discovery.h"

namespace rxq::watch {
namespace {

using nlohmann::json;

// Readings go in and the hub's retained messages come out, with no broker involved.
// discoveredValues() is tested first: it turns one reading into a config message per value, with
// the topic, template and device the hub needs. Discovery is tested after that: it remembers
// between passes which configs are out, how often each value was missed and whether each module
// answers, and its pass() returns just the messages that change something. A module is added
// before its first pass. The limit of 3 passes set here is the one the expiry tests count against.
const DiscoveryOptions kOptions{.prefix = "homeassistant", .topicPrefix = "rxq5300", .statusTopic = "rxq5300/hall1/status", .expirePasses = 3};
// Same address as the readings of sensor(), written as two hex digits in topics and device names:
// 01.
const ModuleInfo kModule{0x01, 5586, "RXQ5586", "V2.10"};

// Without a temperature this is a unit that answered but offers no value; tests then fill in the
// other fields they need.
Reading sensor(int index, const std::string& id, std::optional<double> celsius)
{
    Reading r;
    r.bus = "hall1";
    r.address = 0x01;
    r.channel = 0;
    r.index = index;
    r.unitId = id;
    r.kind = 0x28;
    r.temperature = celsius;
    return r;
}

TEST(DiscoveryConfig, ATemperatureSensorNamesItsTopicDeviceAndAvailability)
{
    const auto values = discoveredValues(sensor(0, "281101000001A5EB", 21.5), kModule, kOptions, false);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].configTopic, "homeassistant/sensor/rxq5300_hall1_01/281101000001A5EB_temperature/config");
    const json c = json::parse(values[0].payload);
    EXPECT_EQ(c["unique_id"], "rxq5300_hall1_01_281101000001A5EB_temperature");
    EXPECT_EQ(c["state_topic"], "rxq5300/hall1/01/0/281101000001A5EB");
    EXPECT_EQ(c["default_entity_id"], "sensor.rxq5300_hall1_01_281101000001A5EB_temperature");
    EXPECT_FALSE(c.contains("object_id")) << "the hub no longer reads it";
    EXPECT_EQ(c["value_template"], "{% if not value_json.failed %}{{ value_json.temperature }}{% endif %}");
    EXPECT_EQ(c["unit_of_measurement"], "°C");
    EXPECT_EQ(c["device_class"], "temperature");
    EXPECT_EQ(c["state_class"], "measurement");
    EXPECT_EQ(c["device"]["identifiers"], json::array({"rxq5300_hall1_01"}));
    EXPECT_EQ(c["device"]["model"], "RXQ5586");
    EXPECT_EQ(c["device"]["sw_version"], "V2.10");
    // The watch, the module and the unit's own reading must all be there.
    EXPECT_EQ(c["availability"], json::parse(R"([{"topic":"rxq5300/hall1/status"},{"topic":"rxq5300/hall1/01/availability"},
        {"topic":"rxq5300/hall1/01/0/281101000001A5EB","value_template":"{{ 'offline' if value_json.failed else 'online' }}"}])"));
    EXPECT_EQ(c["availability_mode"], "all");
    EXPECT_FALSE(c.contains("command_topic")) << "nothing on the broker drives the bus";
}

TEST(DiscoveryConfig, EachValueOfAUnitIsOneEntity)
{
    Reading th = sensor(1, "261103000101A5BC", 23.0);
    th.humidity = 44.9;
    Reading analog = sensor(2, "0B51000000000000", std::nullopt);
    analog.volts = 2.5;
    analog.milliamps = 10.0;
    Reading digital = sensor(3, "0651000000000000", std::nullopt);
    digital.inputs = 5;
    digital.outputs = 10;
    Reading failed = sensor(4, "281104000001A539", 20.0);
    failed.failed = true;
    const Reading empty = sensor(5, "2811010001F0A51D", std::nullopt);
    struct Case {
        Reading reading;
        std::vector<std::string> objects;
    } cases[] = {
        {th, {"261103000101A5BC_temperature", "261103000101A5BC_humidity"}},
        {analog, {"0B51000000000000_volts", "0B51000000000000_milliamps"}},
        {digital, {}},
        {failed, {}},
        {empty, {}},
    };
    for (int bit = 0; bit < 8; ++bit)
        cases[2].objects.push_back("0651000000000000_input" + std::to_string(bit));
    for (int bit = 0; bit < 8; ++bit)
        cases[2].objects.push_back("0651000000000000_output" + std::to_string(bit));
    for (const Case& c : cases) {
        std::vector<std::string> objects;
        for (const auto& v : discoveredValues(c.reading, kModule, kOptions, false))
            objects.emplace_back(v.objectId());
        EXPECT_EQ(objects, c.objects) << c.reading.unitId;
    }
    const auto th2 = discoveredValues(th, kModule, kOptions, false);
    EXPECT_EQ(json::parse(th2[1].payload)["unit_of_measurement"], "%");
    EXPECT_EQ(json::parse(th2[1].payload)["device_class"], "humidity");
    const auto bits = discoveredValues(digital, kModule, kOptions, false);
    EXPECT_EQ(bits[2].component, "binary_sensor");
    EXPECT_EQ(bits[2].configTopic, "homeassistant/binary_sensor/rxq5300_hall1_01/0651000000000000_input2/config");
    EXPECT_EQ(json::parse(bits[2].payload)["value_template"],
              "{% if not value_json.failed %}{{ 'ON' if (value_json.inputs | int(0)) | bitwise_and(4) else 'OFF' }}{% endif %}");
    EXPECT_EQ(json::parse(bits[2].payload)["payload_on"], "ON");
    EXPECT_EQ(json::parse(bits[2].payload)["default_entity_id"], "binary_sensor.rxq5300_hall1_01_0651000000000000_input2");
}

TEST(DiscoveryConfig, DigitalStatesAsTheModuleHoldsThem)
{
    struct Case {
        ModuleInfo module;
        int kind;
        size_t perField;
        std::string firstTemplate;
    } cases[] = {
        {{0x56, 6183, "RXQ6183", "V1.00"}, 0, 8, "{% if not value_json.failed %}{{ 'OFF' if (value_json.inputs | int(0)) | bitwise_and(1) else 'ON' }}{% endif %}"},
        {{0x67, 6184, "RXQ6184", "V1.00"}, 0x3A, 1, "{% if not value_json.failed %}{{ 'ON' if (value_json.inputs | int(0)) | bitwise_and(1) else 'OFF' }}{% endif %}"},
        {{0x78, 6243, "RXQ6243", "V1.20"}, 6, 4, "{% if not value_json.failed %}{{ 'ON' if (value_json.inputs | int(0)) | bitwise_and(1) else 'OFF' }}{% endif %}"},
        {{0x78, 6243, "RXQ6243", "V1.20"}, 4, 8, "{% if not value_json.failed %}{{ 'ON' if (value_json.inputs | int(0)) | bitwise_and(1) else 'OFF' }}{% endif %}"},
    };
    for (const Case& c : cases) {
        Reading r = sensor(0, "", std::nullopt);
        r.address = c.module.address;
        r.kind = c.kind;
        r.inputs = 0xFE;
        r.outputs = 0xFF;
        const auto values = discoveredValues(r, c.module, kOptions, false);
        ASSERT_EQ(values.size(), 2 * c.perField) << c.module.model;
        EXPECT_EQ(json::parse(values[0].payload)["value_template"], c.firstTemplate) << c.module.model;
        EXPECT_EQ(values[c.perField].objectId(), "c0u0_output0");
    }
}

TEST(DiscoveryConfig, UnitsSharingAnIdAreToldApartByPlace)
{
    Reading shared = sensor(3, "0151000000000000", 22.5);
    shared.sharedId = true;
    const auto values = discoveredValues(shared, kModule, kOptions, true);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].objectId(), "0151000000000000_c0u3_temperature");
    const json c = json::parse(values[0].payload);
    EXPECT_EQ(c["state_topic"], "rxq5300/hall1/01/0/0151000000000000_3") << "a topic of its own";
    EXPECT_EQ(c["value_template"], "{% if not value_json.failed %}{{ value_json.temperature }}{% endif %}");
    // Without an ID the place is the object, and names outside the id characters are replaced.
    Reading noId = sensor(1, "", 23.4);
    noId.bus = "hall 1";
    const auto fixed = discoveredValues(noId, {0x56, 5586, "RXQ\xff" "6183", "V1.0"}, kOptions, false);
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(fixed[0].configTopic, "homeassistant/sensor/rxq5300_hall_1_01/c0u1_temperature/config");
    EXPECT_NO_THROW(json::parse(fixed[0].payload)) << "a module name that is not UTF-8 is replaced";
}

// Each config is written from pieces: it must be exactly what the JSON library writes for it
// (members in its key order, its escaping and replacement of bytes that are no UTF-8).
TEST(DiscoveryConfig, AConfigIsTheLibrarysOwnTextOfIt)
{
    Reading r = sensor(2, "28\"\\\x01\xe2\x82", 21.5);
    r.bus = "hall\xff 1";
    r.humidity = 40;
    r.volts = 3.3;
    r.milliamps = 12;
    r.inputs = 1;
    r.outputs = 2;
    for (const ModuleInfo& module : {kModule, ModuleInfo{0x56, 6183, "RXQ\xc3(\"x\")", "V\x7f\xed\xa0"}})
        for (bool shared : {false, true})
            for (const DiscoveredValue& v : discoveredValues(r, module, kOptions, shared))
                EXPECT_EQ(json::parse(v.payload).dump(), v.payload) << v.objectId();
}

std::vector<std::string> topics(const std::vector<RetainedMessage>& messages)
{
    std::vector<std::string> out;
    for (const auto& m : messages)
        out.push_back(std::string(m.topic) +
                      (m.payload.empty() ? " (removed)" : m.payload.front() == '{' ? "" : " " + std::string(m.payload)));
    return out;
}

TEST(DiscoveryPasses, ConfigsComeAndGoAndAvailabilityFollowsTheModule)
{
    Discovery d(kOptions);
    d.addModule(kModule);
    const std::string a = "homeassistant/sensor/rxq5300_hall1_01/281101000001A5EB_temperature/config";
    const std::string b = "homeassistant/sensor/rxq5300_hall1_01/281102000001A5A5_temperature/config";
    const std::string up = "rxq5300/hall1/01/availability";
    const Pass both = {sensor(0, "281101000001A5EB", 21.5), sensor(1, "281102000001A5A5", 22.0)};
    const Pass onlyA = {sensor(0, "281101000001A5EB", 21.5), sensor(1, "281102000001A5A5", std::nullopt)};
    // The values stay in place and no raw bytes are set: failed readings without any bytes mean
    // the module did not answer.
    Pass silent = both;
    for (Reading& r : silent)
        r.failed = true;

    EXPECT_EQ(topics(d.pass(both)), (std::vector<std::string>{a, b, up + " online"}));
    EXPECT_TRUE(d.pass(both).empty()) << "an unchanged pass changes nothing";
    // A silent module is unavailable, and its silence does not count against its units.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(topics(d.pass(silent)), i == 0 ? std::vector<std::string>{up + " offline"} : std::vector<std::string>{});
    // Just the availability returns. Five silent passes are more than the limit of 3, so a config
    // here would mean the silence had been counted against the units.
    EXPECT_EQ(topics(d.pass(both)), (std::vector<std::string>{up + " online"}));
    // B without a value for three answering passes: its config goes on the third.
    EXPECT_TRUE(d.pass(onlyA).empty());
    // Second miss in a row for B, after the pass above where it was present without a value.
    EXPECT_TRUE(d.pass(Pass{onlyA[0]}).empty()) << "a unit missing from the pass counts the same";
    EXPECT_EQ(topics(d.pass(onlyA)), (std::vector<std::string>{b + " (removed)"}));
    EXPECT_TRUE(d.pass(onlyA).empty()) << "removed once";
    EXPECT_EQ(topics(d.pass(both)), (std::vector<std::string>{b})) << "back on its next pass";
    // A value that misses a pass and is back before the bound keeps its config.
    d.pass(onlyA);
    d.pass(onlyA);
    EXPECT_TRUE(d.pass(both).empty());
    // A first miss again, because the pass with both values reset the count. Without the reset
    // this would be the third and remove B's config.
    EXPECT_TRUE(d.pass(onlyA).empty());
}

// The configs of a pass like the last are not built again, yet a module that introduces itself
// anew (another name) has them sent again with it, and again when it is back to the first.
TEST(DiscoveryPasses, AModuleNamedAnewSendsItsConfigsAgain)
{
    Discovery d(kOptions);
    d.addModule(kModule);
    const std::string a = "homeassistant/sensor/rxq5300_hall1_01/281101000001A5EB_temperature/config";
    const Pass pass = {sensor(0, "281101000001A5EB", 21.5)};
    const auto first = d.pass(pass);
    ASSERT_EQ(topics(first), (std::vector<std::string>{a, "rxq5300/hall1/01/availability online"}));
    const std::string firstPayload(first[0].payload);  // the messages are valid until the next call
    EXPECT_TRUE(d.pass(pass).empty());
    ModuleInfo renamed = kModule;
    renamed.name = "RXQ5587";
    d.addModule(renamed);
    const auto again = d.pass(pass);
    ASSERT_EQ(topics(again), (std::vector<std::string>{a}));
    EXPECT_EQ(json::parse(again[0].payload)["device"]["name"], "RXQ5587 01H (hall1)");
    d.addModule(kModule);
    const auto back = d.pass(pass);
    ASSERT_EQ(topics(back), (std::vector<std::string>{a}));
    EXPECT_EQ(back[0].payload, firstPayload);
    EXPECT_TRUE(d.pass(pass).empty());
}

// A failed sensor (its bytes kept) is an answer of its module: the module stays available and
// the failed unit's config expires like any unit without a value.
TEST(DiscoveryPasses, AFailedFirstSensorLeavesItsModuleAvailable)
{
    Discovery d(kOptions);
    d.addModule(kModule);
    const std::string a = "homeassistant/sensor/rxq5300_hall1_01/281101000001A5EB_temperature/config";
    const std::string up = "rxq5300/hall1/01/availability";
    const Pass both = {sensor(0, "281101000001A5EB", 21.5), sensor(1, "281102000001A5A5", 22.0)};
    Pass firstFailed = {sensor(0, "281101000001A5EB", std::nullopt), sensor(1, "281102000001A5A5", 22.0)};
    firstFailed[0].failed = true;
    // These bytes are the difference from a silent module: something came back, so the module
    // counts as answering.
    firstFailed[0].raw = "FFFFFFFF";
    d.pass(both);
    EXPECT_TRUE(d.pass(firstFailed).empty()) << "no offline for a module that answered";
    d.pass(firstFailed);
    // Third miss of the first sensor. The second one has a value in each pass and keeps its
    // config.
    EXPECT_EQ(topics(d.pass(firstFailed)), (std::vector<std::string>{a + " (removed)"}));
}

// At the end nothing published stays behind unless its unit still gave a value: the next watch
// would never remove it.
TEST(DiscoveryPasses, AtTheEndTheConfigsOfValuesMissingFromTheLastPassAreRemoved)
{
    Discovery d(kOptions);
    d.addModule(kModule);
    const std::string b = "homeassistant/sensor/rxq5300_hall1_01/281102000001A5A5_temperature/config";
    d.pass({sensor(0, "281101000001A5EB", 21.5), sensor(1, "281102000001A5A5", 22.0)});
    d.pass({sensor(0, "281101000001A5EB", 21.5), sensor(1, "281102000001A5A5", std::nullopt)});
    EXPECT_EQ(topics(d.finish()), (std::vector<std::string>{b + " (removed)"}));
    EXPECT_TRUE(d.finish().empty());
}

}  // namespace
}  // namespace rxq::watch
