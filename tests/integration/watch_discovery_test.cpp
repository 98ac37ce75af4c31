// rxqctl watch --discovery against rxqsim's demo bus and a real mosquitto: a valid config for
// every unit, each config's state topic receiving values, availability following a module taken
// off the bus and back, and the config of a sensor taken off its cable cleared and restored.
// Skipped when mosquitto is not installed.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "support/mqtt_broker.h"
#include "watch_rig.h"

namespace rxq::watchtest {

using ::support::Broker;
using ::support::freeLoopbackPort;
using ::support::kSubscriber;
using ::support::mosquittoProgram;
namespace {


// Runs a watch with discovery against a real broker and checks what a separate subscriber receives
// from it. The fixture starts the rig, then the broker in the rig's directory, then the
// subscriber, and the tests start the watch last, so that messages which are not retained are
// caught too. The subscriber prints a line for each message, the topic, a space and the payload.
// Tests gather these lines, cut them at the first space and sort them by topic: configs under
// homeassistant/, readings and availability under rxq5300/.
class WatchDiscovery : public WatchRig {
protected:
    void SetUp() override
    {
        // Checked before the rig is set up, so a skipped test starts no simulator.
        if (mosquittoProgram().empty() || !fs::exists(kSubscriber))
            GTEST_SKIP() << "mosquitto or mosquitto_sub is not installed (Debian: mosquitto, mosquitto-clients)";
        WatchRig::SetUp();
        broker = std::make_unique<Broker>(dir, freeLoopbackPort());
        ASSERT_TRUE(broker->start());
        // The -v option prints the topic before each payload; every test's parsing depends on it.
        sub = std::make_unique<Child>(std::vector<std::string>{kSubscriber, "-h", "127.0.0.1", "-p",
                                                               std::to_string(broker->port()), "-v", "-t",
                                                               "homeassistant/#", "-t", "rxq5300/#"});
        // Nothing here tells when the subscription is in place, and a message that is not retained
        // would be lost if it came earlier.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // Also runs after a skip in SetUp, when both pointers are still null and reset does nothing.
    // The subscriber goes before the broker it is connected to, and the broker before the rig
    // whose directory it uses.
    void TearDown() override
    {
        sub.reset();
        broker.reset();
        WatchRig::TearDown();
    }
    std::unique_ptr<Broker> broker;
    std::unique_ptr<Child> sub;
};

// A value of 0 counts, as with inputs all low; only a field that is absent or null does not. The
// key is looked for first because reading a missing key of a const JSON object is undefined.
bool hasValue(const nlohmann::json& reading)
{
    for (const char* field : {"temperature", "humidity", "volts", "milliamps", "inputs", "outputs"})
        if (reading.contains(field) && !reading[field].is_null())
            return true;
    return false;
}

TEST_F(WatchDiscovery, EveryUnitOfTheDemoBusHasAValidConfigWhoseTopicGetsValues)
{
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "all", "--channel", "all", "--period", "0.5", "--count", "2", "--bus",
                     "hall1", "--mqtt", broker->address(), "--discovery"}),
                errors.string());
    ASSERT_EQ(watch.exitStatus(std::chrono::seconds(120)), 0) << fileText(errors);
    // The text never arrives, so this call serves as a timed read: it takes in the subscriber's
    // output for two seconds and its result is ignored. The other calls with this text do the
    // same.
    sub->readUntil("\x01never", std::chrono::seconds(2));

    std::set<std::string> withValues, stateTopics, devices, online;
    for (const std::string& line : linesOf(sub->output())) {
        // Only the first space divides the line, since a JSON payload may hold more of them.
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string topic = line.substr(0, space);
        const std::string payload = line.substr(space + 1);
        if (topic.ends_with("/availability")) {
            if (payload == "online")
                online.insert(topic);
        } else if (topic.starts_with("homeassistant/")) {
            ASSERT_TRUE(topic.ends_with("/config")) << topic;
            const auto config = nlohmann::json::parse(payload);  // a parse error fails the test
            for (const char* key : {"name", "unique_id", "state_topic", "value_template", "availability", "device"})
                EXPECT_TRUE(config.contains(key)) << key << " in " << line;
            if (topic.starts_with("homeassistant/sensor/")) {
                EXPECT_EQ(config["state_class"], "measurement") << line;
                EXPECT_TRUE(config.contains("unit_of_measurement") && config.contains("device_class")) << line;
            } else {
                EXPECT_TRUE(topic.starts_with("homeassistant/binary_sensor/")) << topic;
            }
            // A set, because several configs may name the same state topic, each taking another
            // field from its payload.
            stateTopics.insert(config["state_topic"].get<std::string>());
            devices.insert(config["device"]["identifiers"][0].get<std::string>());
        } else if (!topic.ends_with("/status") && hasValue(nlohmann::json::parse(payload))) {
            // Status payloads are never parsed here, and a reading without a value does not count
            // as a topic that works.
            withValues.insert(topic);
        }
    }
    EXPECT_FALSE(withValues.empty());
    // Equality checks both directions: a config whose topic gets no value fails, and so does a
    // topic with values but no config.
    EXPECT_EQ(stateTopics, withValues) << "a config for every unit with a value, values on every config's topic";
    EXPECT_EQ(devices.size(), 13u) << "one device per module of the demo bus";
    // The digital states as read-only binary sensors: a 6183's inputs (active low), a 6184's IO units.
    const std::string out = sub->output();
    EXPECT_NE(out.find("homeassistant/binary_sensor/rxq5300_hall1_56/c0u0_input7/config {"), std::string::npos);
    // Input 7 is bit 7, mask 128, active low: inputs 128 gives 128, which is true and so OFF;
    // inputs 127 gives 0 and so ON.
    EXPECT_NE(out.find("'OFF' if (value_json.inputs | int(0)) | bitwise_and(128) else 'ON'"), std::string::npos);
    EXPECT_NE(out.find("homeassistant/binary_sensor/rxq5300_hall1_67/3A7701000167A540_output0/config {"),
              std::string::npos);
    EXPECT_EQ(out.find("3A7701000167A540_output1/"), std::string::npos) << "an IO unit has one output";
    EXPECT_EQ(online.size(), 13u);
}

// Every template of the demo bus's configs rendered by Jinja2, as the hub renders them, against the
// payloads the watch published: good ones while the modules answer, failed ones once they do not.
TEST_F(WatchDiscovery, EveryTemplateRendersItsValueAndAFailedReadingMakesTheEntityUnavailable)
{
    const char* const python = "/usr/bin/python3";
    if (!fs::exists(python))
        GTEST_SKIP() << "python3 is not installed";
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "all", "--channel", "all", "--period", "0.3", "--bus", "hall1", "--mqtt",
                     broker->address(), "--discovery"}),
                errors.string());
    // Two whole passes after the search, then every module silent for two more.
    const auto passes = [&](size_t n) {
        return waitFor(
            [&] {
                sub->readUntil("\x01never", std::chrono::seconds(1));
                // Messages of module F0 on channel 1 serve as the mark of progress; each try reads
                // for one more second before counting.
                return occurrences(sub->output(), "rxq5300/hall1/F0/1/") >= n;
            },
            std::chrono::seconds(120));
    };
    ASSERT_TRUE(passes(2)) << fileText(errors);
    // Garbage for every reply: each module fails its readings at once, without a timeout.
    for (const char* a : {"01", "12", "23", "34", "45", "56", "67", "78", "89", "9A", "AB", "BC", "F0"})
        ASSERT_EQ(simControl(std::string("fault 0x") + a + " garbage 1"), "ok");
    // Until every config's topic has had a failed reading.
    const auto everyTopicFailed = [&] {
        // The first set holds the state topics named by configs, the second the topics with at
        // least one failed reading.
        std::set<std::string> topics, failed;
        for (const std::string& line : linesOf(sub->output())) {
            const size_t space = line.find(' ');
            // Leaves out payloads that are not JSON objects, such as online or a cleared config.
            // With an empty payload the comparison starts at the end of the line and simply does
            // not match.
            if (space == std::string::npos || line.compare(space + 1, 1, "{") != 0)
                continue;
            const auto payload = nlohmann::json::parse(line.substr(space + 1));
            if (line.starts_with("homeassistant/"))
                topics.insert(payload["state_topic"].get<std::string>());
            else if (payload.value("failed", false))
                failed.insert(line.substr(0, space));
        }
        // std::includes needs sorted ranges, which std::set gives. No topics at all would be a
        // subset of anything, so that case is ruled out first.
        return !topics.empty() && std::includes(failed.begin(), failed.end(), topics.begin(), topics.end());
    };
    ASSERT_TRUE(waitFor(
        [&] {
            sub->readUntil("\x01never", std::chrono::seconds(1));
            return everyTopicFailed();
        },
        std::chrono::seconds(120)))
        << sub->output();
    sub->readUntil("\x01never", std::chrono::seconds(2));
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 0);

    // Configs are kept by topic, a later one replacing an earlier; payloads are kept by topic as a
    // list in order of arrival, so good and failed readings both reach the script.
    nlohmann::json data = {{"configs", nlohmann::json::object()}, {"payloads", nlohmann::json::object()}};
    for (const std::string& line : linesOf(sub->output())) {
        const size_t space = line.find(' ');
        const std::string topic = line.substr(0, space);
        const std::string payload = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (payload.empty() || payload.front() != '{')
            continue;
        if (topic.starts_with("homeassistant/"))
            data["configs"][topic] = nlohmann::json::parse(payload);
        else
            data["payloads"][topic].push_back(nlohmann::json::parse(payload));
    }
    // Makes sure that the script has real work, as few or no configs would render without an
    // error.
    ASSERT_GT(data["configs"].size(), 40u);
    // The 5786's two ITU units, read with all channels, each under its own channel.
    EXPECT_TRUE(data["payloads"].contains("rxq5300/hall1/45/1/0151000000000000_0")) << data["payloads"].dump();
    // Both units have the same ID, so only the channel in the topic keeps their readings apart.
    EXPECT_TRUE(data["payloads"].contains("rxq5300/hall1/45/2/0151000000000000_0"));
    const fs::path file = dir / "discovery.json";
    // The temporary stream is closed at the end of the statement, so the script finds the file
    // complete.
    std::ofstream(file) << data.dump();
    // Three steps up from sim/scenarios/demo.json lead to the root of the source tree.
    const fs::path script = fs::path(support::scenarioPath("demo")).parent_path().parent_path().parent_path() /
                            "tests/integration/render_discovery_templates.py";
    Child render({python, script.string(), file.string()});
    const int code = render.exitStatus(std::chrono::seconds(60));
    // The script reports a missing Jinja2 with status 77, which skips the test; any other status
    // but 0 is a failure.
    if (code == 77)
        GTEST_SKIP() << "python3-jinja2 is not installed";
    EXPECT_EQ(code, 0) << render.output();
}

TEST_F(WatchDiscovery, AvailabilityFollowsTheModuleAndAnUnpluggedSensorLosesItsConfig)
{
    const fs::path errors = dir / "stderr";
    Child watch(ctl({"watch", "--address", "01,12", "--period", "0.3", "--bus", "hall1", "--mqtt", broker->address(),
                     "--discovery", "--discovery-expire", "2"}),
                errors.string());
    // The space ends the topic, so the word added after it is matched against the start of the
    // payload.
    const std::string available = "rxq5300/hall1/12/availability ";
    ASSERT_TRUE(sub->readUntil(available + "online", std::chrono::seconds(60))) << fileText(errors);
    EXPECT_EQ(simControl("silence 0x12"), "ok");
    ASSERT_TRUE(sub->readUntil(available + "offline", std::chrono::seconds(60))) << sub->output();
    EXPECT_EQ(simControl("wake 0x12"), "ok");
    ASSERT_TRUE(waitFor(
        [&] {
            sub->readUntil("\x01never", std::chrono::seconds(1));
            // The first online is still in the collected output, so the module's return shows only
            // as a second one.
            return occurrences(sub->output(), available + "online") == 2;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(occurrences(sub->output(), "rxq5300/hall1/01/availability offline"), 0u) << "the other module answered";

    const std::string config = "homeassistant/sensor/rxq5300_hall1_01/281102000001A5A5_temperature/config ";
    // Several passes have gone by, yet the config was published once: it is not repeated with each
    // reading.
    EXPECT_EQ(occurrences(sub->output(), config + "{"), 1u);
    EXPECT_EQ(simControl("unplug 1 0 1"), "ok");
    // mosquitto_sub prints an empty payload as (null), and an empty retained message is how MQTT
    // removes a retained one.
    ASSERT_TRUE(sub->readUntil(config + "(null)", std::chrono::seconds(60))) << "the retained config is cleared";
    EXPECT_EQ(simControl("plug 1 0 1"), "ok");
    ASSERT_TRUE(waitFor(
        [&] {
            sub->readUntil("\x01never", std::chrono::seconds(1));
            return occurrences(sub->output(), config + "{") == 2;
        },
        std::chrono::seconds(60)))
        << "and given again once the sensor is back";
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.exitStatus(std::chrono::seconds(30)), 0);
    // Another sensor of the same module keeps its config, so the clearing applies to a single
    // unit.
    EXPECT_EQ(occurrences(sub->output(), "281101000001A5EB_temperature/config (null)"), 0u) << "the others stay";
}

}  // namespace
}  // namespace rxq::watchtest
