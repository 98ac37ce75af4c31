/*
 * Runs the module search against a fake serial line whose far end answers from a scripted bus, and
 * checks what ends up in the module table. A test fills the bus with modules and replies, then
 * calls search(), which scans addresses and goes on to read the parameters of what it found. The
 * outcome is judged from three records the fixture keeps: the progress reports, the frames the bus
 * heard, and the table itself. The link has to be open before a search, which SetUp sees to. The
 * progress and heard lists grow across searches, so a test that searches twice clears them in
 * between.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "link/exchange.h"
#include "link/link_fixture.h"
#include "modules/search.h"
#include "scripted_bus.h"

namespace rxq {
namespace {

using namespace std::string_literals;

class SearchOnFakeLine : public ::testing::Test {
protected:
    // Tests add their modules only after this has run and they are still found, so the script has
    // to look replies up when a frame arrives, not when it is installed. A failed ASSERT in here
    // makes gtest skip the test body.
    void SetUp() override
    {
        f.farEnd = platform::ScriptedFarEnd(bus.script());
        ASSERT_TRUE(f.open(ConverterKind::Rs232To485, 2));
    }

    // With the default of -1 no address matches, so the callback keeps returning true and the scan
    // covers the full range. An address from 0 up ends the scan after that address has been
    // reported.
    SearchEnd search(int stopAfterAddress = -1, const RetryQuestion& ask = {})
    {
        SearchEngine engine(f.link, table);
        return runSearch(
            engine, f.clock,
            [&](const SearchProgress& p) {
                // The report is stored before the line may vanish, so the entry for vanishAfter
                // itself is still an ordinary one and the loss shows up in the next.
                progress.push_back(p);
                if (p.address == vanishAfter)
                    f.line.vanish();
                // Returning false is the request to stop. The address just reported has already
                // been probed by then.
                return p.address != stopAfterAddress;
            },
            ask);
    }

    // The addresses probed before the first parameter read, in the order of their probes.
    std::vector<int> probedAddresses() const
    {
        std::vector<int> addresses;
        for (const auto& frame : bus.heard) {
            // A probe is heard as '$', two hex digits and 'M', four characters without the CR. The
            // first frame of another shape, such as "$012", marks the start of the parameter reads
            // and ends the collection.
            if (frame.size() != 4 || frame[0] != '$' || frame[3] != 'M')
                break;
            int a = std::stoi(frame.substr(1, 2), nullptr, 16);
            // A repeated probe of the same address counts once, so retries do not disturb the
            // expected count of 256. Going back to an earlier address would still add an entry and
            // show up.
            if (addresses.empty() || addresses.back() != a)
                addresses.push_back(a);
        }
        return addresses;
    }

    std::vector<uint8_t> addresses() const
    {
        std::vector<uint8_t> found;
        // Only the first moduleCount slots are part of the result; later ones may hold leftovers.
        for (int i = 0; i < table.moduleCount; ++i)
            found.push_back(table.slots[static_cast<size_t>(i)].address);
        return found;
    }

    testing::FakeLink f;
    testing::ScriptedBus bus;
    ModuleTable table;
    std::vector<SearchProgress> progress;
    int vanishAfter = -1;  // the device goes away after the probe of this address
};

TEST_F(SearchOnFakeLine, FullSearchFindsEveryModuleInAddressOrder)
{
    // The modules are added out of address order on purpose of the check below: the table must
    // come out as 0x00, 0x21, 0xFF because of the scan, not because of the order here.
    bus.addModule("FF", "00", "RXQ6245", "FF0000000000000000");
    // The two hex pairs after the address come back as the masks tested at the end: "0C" as
    // ituChannelMask and "03" as sensorChannelMask.
    bus.replies["$FFT"] = "!FF0C03\r";
    bus.addModule("00", "80", "RXQ5583", "01" "0200000000000000");
    // The s suffix is needed because the reply contains a zero byte, at which a plain C string
    // would end. Here \x02 is the count and 5 and 6 are the numbers that land in sensorNumbers[0].
    bus.replies["*000"] = ">00\x00\x02\x05\x06\r"s;
    // The pairs after "03" are sensor counts by channel: one on channel 0 and two on channel 1.
    // That is why the next two replies carry one number and two numbers.
    bus.addModule("21", "00", "RXQ6243", "03" "0102000000000000");
    bus.replies["*210"] = ">21\x00\x01\x07\r"s;
    bus.replies["*211"] = ">21\x00\x02\x08\x09\r"s;
    table.currentModule = 2;

    EXPECT_EQ(search(), SearchEnd::Completed);

    ASSERT_EQ(progress.size(), 256u);
    // ASSERT stops at the first wrong address, where EXPECT could print up to 256 failures.
    for (size_t i = 0; i < progress.size(); ++i)
        ASSERT_EQ(progress[i].address, static_cast<int>(i));
    EXPECT_TRUE(progress.back().done);
    EXPECT_EQ(progress.back().found, 3);
    // At address 0x20 only the module at 0x00 has answered; 0x21 is the next address, so the
    // running count is still 1.
    EXPECT_EQ(progress[0x20].found, 1);
    std::vector<int> probed = probedAddresses();
    ASSERT_EQ(probed.size(), 256u);
    EXPECT_EQ(probed.front(), 0x00);
    EXPECT_EQ(probed.back(), 0xFF);

    EXPECT_EQ(addresses(), (std::vector<uint8_t>{0x00, 0x21, 0xFF}));
    EXPECT_TRUE(table.modulesReady);
    EXPECT_FALSE(f.state.searchActive);

    // Slots follow the address order, so slot 0 is 0x00, slot 1 is 0x21 and slot 2 is 0xFF.
    const ModuleRecord& sensorBus = table.slots[0];
    EXPECT_EQ(sensorBus.typeCode, 0x80);
    EXPECT_EQ(sensorBus.channelSensorCount[0], 2);
    EXPECT_EQ(sensorBus.sensorNumbers[0][0], 5);
    EXPECT_EQ(sensorBus.sensorNumbers[0][1], 6);
    EXPECT_TRUE(sensorBus.numbersLoaded);

    // The ITU module's numbering is read, yet it does not count as loaded.
    const ModuleRecord& itu = table.slots[1];
    EXPECT_EQ(itu.modelCode, 6243);
    EXPECT_EQ(itu.sensorNumbers[1][1], 9);
    EXPECT_FALSE(itu.numbersLoaded);

    const ModuleRecord& mixed = table.slots[2];
    EXPECT_EQ(mixed.ituChannelMask, 0x0C);
    EXPECT_EQ(mixed.sensorChannelMask, 0x03);
    EXPECT_EQ(mixed.workMode, kWorkModeSearch);
    EXPECT_EQ(bus.count("*FF0"), 0);  // no sensors: no exchange
}

// Stopping ends the scan but not the work: the modules found up to then still get their parameters
// read, and the table becomes usable. Address 39 is 0x27, so 0x05 and 0x21 are found while 0x30
// lies beyond the stop.
TEST_F(SearchOnFakeLine, StopAfterFortyAddressesReadsWhatWasFound)
{
    bus.addModule("05", "00", "RXQ5584", "00");
    bus.addModule("21", "00", "RXQ5884", "00");
    bus.addModule("30", "00", "RXQ5886", "00");
    table.rescanRequired = true;

    EXPECT_EQ(search(39), SearchEnd::Stopped);

    // Addresses 0 to 39 make 40 reports, the one that asked for the stop included.
    EXPECT_EQ(progress.size(), 40u);
    EXPECT_EQ(addresses(), (std::vector<uint8_t>{0x05, 0x21}));
    EXPECT_STREQ(table.slots[0].moduleName.data(), "RXQ5584");
    // The version arrives in a parameter read, not in the probe reply, so this shows that the
    // reads ran after the stop.
    EXPECT_STREQ(table.slots[1].firmwareVersion.data(), "V1.00");
    // 0x28 is 40, the first address after the stop.
    EXPECT_EQ(bus.count("$28M"), 0);
    EXPECT_TRUE(table.modulesReady);
    EXPECT_FALSE(table.rescanRequired);
    EXPECT_FALSE(f.state.searchActive);
}

TEST_F(SearchOnFakeLine, ModuleFailingMidReadKeepsItsLaterFields)
{
    bus.addModule("07", "00", "RXQ5584", "00");
    // The module still answers its probe, but the version read gets silence, so the parameter read
    // breaks off partway.
    bus.replies.erase("$07F");

    for (bool stopped : {false, true}) {
        // The second pass reuses the fixture, and counts left from the first would add up with its
        // own.
        bus.heard.clear();
        progress.clear();
        // A marker that survives only if the failed read leaves the field alone. It is set anew in
        // both passes.
        table.slots[0].firmwareVersion = {'o', 'l', 'd', 0};
        std::vector<std::pair<int, uint8_t>> asked;
        auto ask = [&](int slot, uint8_t address) {
            asked.emplace_back(slot, address);
            return asked.size() < 2;  // yes once, then no
        };

        search(stopped ? 10 : -1, ask);

        ASSERT_EQ(table.moduleCount, 1);
        EXPECT_STREQ(table.slots[0].moduleName.data(), "RXQ5584");
        EXPECT_STREQ(table.slots[0].firmwareVersion.data(), "old");
        // The read after the failed one is never sent, so a failure ends the read of that slot.
        EXPECT_EQ(bus.count("$07E"), 0);
        // Only a stop asks; each yes repeats the whole read of that slot.
        using Asked = std::vector<std::pair<int, uint8_t>>;
        const Asked expected = stopped ? Asked{{0, 7}, {0, 7}} : Asked{};
        EXPECT_EQ(asked, expected);
        // In the stopped pass the first read fails, the yes starts a second full read, and the no
        // ends it, which makes two. Without a stop there is one read and no question.
        EXPECT_EQ(bus.count("$072"), stopped ? 2 : 1);
    }
}

// The device going away ends the search at the next address: no more probes, no parameter reads,
// no retry question, and the modules found so far stay in the table.
TEST_F(SearchOnFakeLine, VanishingDeviceEndsTheSearchKeepingWhatWasFound)
{
    bus.addModule("01", "00", "RXQ5584", "00");
    bus.addModule("05", "00", "RXQ5584", "00");
    bus.addModule("30", "00", "RXQ5584", "00");
    vanishAfter = 0x10;
    // Being asked at all is the failure here, so the callback throws. The return type is spelled
    // out because a body that only throws would deduce void.
    auto ask = [](int, uint8_t) -> bool { throw std::logic_error("asked after a lost link"); };

    EXPECT_EQ(search(-1, ask), SearchEnd::LinkLost);

    // 0x00 to 0x10 give 17 ordinary reports and 0x11 adds the one that carries linkLost, 18 or
    // 0x12 in total.
    ASSERT_EQ(progress.size(), 0x12u);
    EXPECT_TRUE(progress.back().linkLost);
    EXPECT_EQ(progress.back().address, 0x11);
    EXPECT_EQ(addresses(), (std::vector<uint8_t>{0x01, 0x05}));
    EXPECT_EQ(bus.count("$012"), 0);
    EXPECT_TRUE(table.modulesReady);
    EXPECT_FALSE(f.state.searchActive);
}

// The same callback makes the device vanish and asks for the stop. The loss then comes to light in
// the parameter reads, and LinkLost wins over Stopped. Neither module's first read reaches the
// bus, yet both stay in the table.
TEST_F(SearchOnFakeLine, DeviceVanishingAtTheStopEndsTheReadsAtTheFirstModule)
{
    bus.addModule("03", "00", "RXQ5584", "00");
    bus.addModule("07", "00", "RXQ5584", "00");
    vanishAfter = 0x08;
    auto ask = [](int, uint8_t) -> bool { throw std::logic_error("asked after a lost link"); };

    EXPECT_EQ(search(0x08, ask), SearchEnd::LinkLost);

    EXPECT_EQ(addresses(), (std::vector<uint8_t>{0x03, 0x07}));
    EXPECT_EQ(bus.count("$032"), 0);
    EXPECT_EQ(bus.count("$072"), 0);
}

// The table starts out with three modules from before. With an empty bus nothing answers, and the
// old contents must not pass for a result.
TEST_F(SearchOnFakeLine, SearchFindingNothingClearsTheTable)
{
    table.moduleCount = 3;
    table.modulesReady = true;
    search();
    EXPECT_EQ(table.moduleCount, 0);
    EXPECT_FALSE(table.modulesReady);
}

// The far end is replaced by one that answers a probe of whatever address with a module name, so
// addresses 0 to 80 offer 81 modules, more than the table holds.
TEST_F(SearchOnFakeLine, MoreThan64ModulesStopBeingRecorded)
{
    f.farEnd = platform::ScriptedFarEnd([](std::span<const uint8_t> bytes, int, int64_t nowMs) {
        std::string frame(bytes.begin(), bytes.end());
        // The raw frame still has its CR, hence five bytes here against four in probedAddresses().
        if (frame.size() != 5 || frame[3] != 'M')
            return std::vector<platform::Emission>{};
        return std::vector<platform::Emission>{{nowMs + 2, platform::bytesOf("!" + frame.substr(1, 2) + "RXQ5584\r")}};
    });

    search(80);

    EXPECT_EQ(table.moduleCount, kMaxModules);
    EXPECT_EQ(table.slots[kMaxModules - 1].address, kMaxModules - 1);
    // The report for the last module that fits does not yet say full; the flag appears with the
    // first one that has no slot. The found count then stays at kMaxModules.
    EXPECT_FALSE(progress[kMaxModules - 1].tableFull);
    EXPECT_TRUE(progress[kMaxModules].tableFull);
    EXPECT_EQ(progress.back().found, kMaxModules);
}

TEST_F(SearchOnFakeLine, EchoingConverterOffsetsEveryReply)
{
    f.line.setEcho(true);
    // The echo test has to run before the search, since it sets the replyOffset by which replies
    // are read. A five-byte frame such as "$12M\r" comes back ahead of the answer, so the offset
    // is 5.
    echoTest(f.link);
    ASSERT_EQ(f.state.replyOffset, 5);
    // After "FF" this module sends raw bytes, not hex text. The first eight hold the sensor counts
    // by channel, giving 3 on channel 0, and the ituTotal of 1 comes from the second eight.
    bus.addModule("12", "00", "RXQ6184", "FF\x03\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00"s);
    bus.replies["*120"] = ">12\x00\x03\x01\x02\x03\r"s;

    search(0x12);

    ASSERT_EQ(table.moduleCount, 1);
    const ModuleRecord& m = table.slots[0];
    EXPECT_EQ(m.modelCode, 6184);
    EXPECT_EQ(m.channelSensorCount[0], 3);
    EXPECT_EQ(m.ituTotal, 1);
    EXPECT_EQ(m.sensorNumbers[0][2], 3);
    EXPECT_TRUE(m.numbersLoaded);
}

// Calling stop() without a scan sends nothing on the line. It empties the table only when
// rescanRequired says the contents no longer hold; otherwise the two modules stay and remain
// ready.
TEST_F(SearchOnFakeLine, ClosingWithoutSearchingDiscardsOnlyAStaleTable)
{
    for (bool rescan : {false, true}) {
        table.moduleCount = 2;
        table.modulesReady = true;
        table.rescanRequired = rescan;
        SearchEngine engine(f.link, table);
        engine.stop({});
        EXPECT_EQ(table.moduleCount, rescan ? 0 : 2);
        EXPECT_EQ(table.modulesReady, !rescan);
    }
    EXPECT_TRUE(bus.heard.empty());
}

}  // namespace
}  // namespace rxq
