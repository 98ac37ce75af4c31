/*
 * Checks scenarios at three levels: the message a rejected text gives, the modules a loaded one
 * puts on the bus, and the replies and log a running simulation produces. The last case plays one
 * fixed sequence of frames through the serial and gateway entries of two simulations and compares
 * the transcripts, so state that survives an assignment shows up as a difference.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "bus_fixture.h"
#include "support/sim_far_end.h"

namespace {

TEST(Scenario, ErrorsNameTheFileAndThePlace)
{
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"{\n  \"modules\": [\n    {\"address\": 1,,}\n  ]\n}", "demo.json:3:19: "},
        {R"({"modules": [{"address": 300}]})", "demo.json: $.modules[0].address: out of range 0..255"},
        {R"({"modules": [{"address": 1, "baud": 1200}]})", "demo.json: $.modules[0].baud: baud must be"},
        {R"({"modules": [{"address": 1, "channels": [{"units": [{"famly": 40}]}]}]})",
         "demo.json: $.modules[0].channels[0].units[0].famly: unknown key"},
        {R"({"modules": [{"address": 1, "name": "TOOLONGNAME"}]})", "demo.json: $.modules[0].name: a module name has 7"},
        {R"({"gateway": {"address": "10.0.0"}})", "demo.json: $.gateway.address: not an IPv4 address"},
        {R"({"modules": [{"address": 1, "baud": 2e308}]})", "demo.json: number overflow"},
        {R"({"modules": [{"address": 1, "faults": {"only": "#AA0", "silentAfter": 2}}]})",
         "demo.json: $.modules[0].faults.silentAfter: not with only"},
        {R"({"faults": [{"drop": 0.1}, {"only": "$AAM"}, {"delayMs": 5}]})", "demo.json: $.faults[2]: only one entry without only"},
        {R"({"faults": {"only": "# AA0"}})", "demo.json: $.faults.only: expected the start of a frame"},
        {R"({"modules": [{"address": 1, "channels": [{"units": [{"family": "0x26", "supply": 12}]}]}]})",
         "demo.json: $.modules[0].channels[0].units[0].supply: a DS2438 supply is 3.36..5.90 V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            sim::parseScenario(c.json, "demo.json");
            ADD_FAILURE() << "accepted";
        } catch (const sim::ScenarioError& e) {
            // rfind from position 0 matches only at the very start, so each expected message is a
            // prefix and the wording after it is free to change.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(Scenario, EveryShippedScenarioLoads)
{
    for (const char* name : {"demo", "single", "echo", "warming", "flaky", "two_bauds"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(support::loadScenario(name));
    }
}

TEST(Scenario, DemoBusNamesEveryModuleWithItsModelCode)
{
    auto demo = support::simulatedBus("demo");
    std::set<int> models;
    std::set<int> addresses;
    for (const sim::Module& m : demo->bus().modules) {
        EXPECT_EQ(m.baud, 9600);
        models.insert(m.model);
        addresses.insert(m.address);
    }
    EXPECT_GE(addresses.size(), 10u);
    // The set drops duplicates, so equal sizes prove that no two modules share an address; two
    // that did would answer the loop below together.
    EXPECT_EQ(addresses.size(), demo->bus().modules.size());
    for (int model : {5583, 5784, 5786, 6183, 6184, 6243, 6245, 6281})
        EXPECT_TRUE(models.count(model)) << model;
    for (int address : addresses) {
        const std::string frame = "$" + sim::hex2(static_cast<uint8_t>(address)) + "M\r";
        auto reply = demo->bus().hear(simtest::bytes(frame), 9600, 0, "test");
        ASSERT_TRUE(reply) << frame;
        const std::string text(reply->bytes.begin(), reply->bytes.end());
        EXPECT_EQ(text.size(), 11u);
        // In "!01RXQ5583" plus CR, 11 bytes, the model code starts after the lead, two address
        // digits and three letters, at index 6.
        EXPECT_EQ(std::stoi(text.substr(6, 4)), demo->bus().module(static_cast<uint8_t>(address))->model);
    }
}

TEST(Scenario, ASimulationAssignedItsStartGoesOnAsANewOne)
{
    sim::Scenario scenario = support::loadScenario("demo");
    scenario.faults.dropProbability = 0.2;  // the seeded generator's draws must start again too
    scenario.faults.corruptProbability = 0.2;
    // Every module moved, reset and read on both ways in; a partial frame left on each, which a new
    // simulation's framers do not have: the first piece completes it only on a used one.
    auto drive = [&](sim::Simulation& s) {
        std::vector<std::string> heard;
        auto note = [&](const std::vector<sim::Emission>& out) {
            for (const sim::Emission& e : out)
                heard.push_back(std::to_string(e.startMs) + " " + std::string(e.bytes.begin(), e.bytes.end()));
        };
        note(s.serial().receive(simtest::bytes("M\r"), 9600, 0));
        note(s.gateway().receive(simtest::bytes("M\r"), 0));
        int64_t t = 100;
        for (const sim::Module& m : scenario.modules) {
            const std::string aa = sim::hex2(m.address);
            for (const std::string& frame : {"$" + aa + "M\r", "#" + aa + "0\r", "$" + aa + "6\r", "&" + aa + "9\r"}) {
                note(s.serial().receive(simtest::bytes(frame), 9600, t += 100));
                note(s.gateway().receive(simtest::bytes(frame), t += 100));
            }
        }
        // Sent to module 01 with 02 as the new address, so the run also changes an address that
        // the assignment has to restore.
        note(s.serial().receive(simtest::bytes("%0102800600\r"), 9600, t += 100));
        note(s.serial().receive(simtest::bytes("$02M\r"), 9600, t += 100));
        // Sent at time 0 although t is far ahead: the next drive opens with "M\r" at 0 too, so no
        // pause separates the pieces and a framer that kept this start would complete it.
        note(s.serial().receive(simtest::bytes("$01"), 9600, 0));
        note(s.gateway().receive(simtest::bytes("$01"), 0));
        heard.push_back(std::to_string(s.bus().log().entries().size()));
        return heard;
    };
    sim::Simulation fresh(scenario);
    const std::vector<std::string> expected = drive(fresh);
    sim::Simulation used(scenario);
    drive(used);
    // Guards the test itself: if the drive had left the modules as they began, the comparison
    // after the assignment would prove nothing.
    ASSERT_NE(used.bus().modules, sim::Simulation(scenario).bus().modules);
    used = sim::Simulation(scenario);
    EXPECT_EQ(drive(used), expected);
    EXPECT_EQ(used.bus().modules, fresh.bus().modules);
    EXPECT_EQ(used.bus().log().heardFrames(), fresh.bus().log().heardFrames());
}

}  // namespace
