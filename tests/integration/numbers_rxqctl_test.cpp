// rxqctl numbers and export against a running rxqsim on a pty: numbers downloaded, rxqctl reset,
// the new numbers read back; a refused entry; the file the data display writes, byte for
// byte. Skipped when rxqsim or rxqctl has not been built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "link/exchange.h"
#include "link/serial_port.h"
#include "modules/search.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "sensordata/sensor_list_export.h"
#include "integration/child_process.h"
#include "integration/rxqctl_on_sim.h"
#include "support/sim_process.h"
#include "support/sim_control_socket.h"
#include "json_schema_check.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;

// Runs rxqctl's numbers, reset and export commands as child processes against rxqsim and checks
// their exit status, text and JSON. The base fixture starts a new simulator for each test, so a
// number downloaded or a refusal armed in one test does not reach the next. The export test also
// drives the program's own link and export code inside the test process. It opens the pty only
// after the rxqctl run has ended, and the two written files must then be equal.
class NumbersAgainstRxqsim : public RxqctlOnSim {
protected:
    NumbersAgainstRxqsim() : RxqctlOnSim("numbers", std::chrono::seconds(60)) {}
};

TEST_F(NumbersAgainstRxqsim, DownloadResetAndReadBack)
{
    const Run download = ctl({"numbers", "01", "--channel", "0", "--set", "0=5", "2=64", "--download"});
    ASSERT_EQ(download.exitStatus, 0) << download.err;
    EXPECT_NE(download.out.find("sent 00=05\nsent 02=64\n"), std::string::npos) << download.out;

    const Run reset = ctl({"reset", "01"});  // waits the countdown out
    ASSERT_EQ(reset.exitStatus, 0) << reset.err;

    const Run list = ctl({"numbers", "01", "--channel", "0", "--json"});
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_TRUE(matchesSchema(list.out, "numbers"));
    std::vector<int> numbers;
    const nlohmann::json doc = nlohmann::json::parse(list.out);
    for (const auto& s : doc["sensors"])
        numbers.push_back(s["number"].get<int>());
    // Sensor 1 was not in the --set list, so it keeps its 1 between the new 5 and 64.
    EXPECT_EQ(numbers, (std::vector<int>{5, 1, 64})) << list.out;
}

TEST_F(NumbersAgainstRxqsim, RefusedEntriesAndNumbersOutOfRange)
{
    // 65 is one past the top of the range. Exit status 4 marks a bad entry, apart from the 1 of a
    // module's refusal below.
    const Run tooHigh = ctl({"numbers", "01", "--channel", "0", "--set", "1=65", "--download"});
    EXPECT_EQ(tooHigh.exitStatus, 4);
    EXPECT_NE(tooHigh.err.find("NUMBER 0..64"), std::string::npos) << tooHigh.err;

    // Arms four refusals for sensor 1, which the error text below must report as "01 4 times".
    ASSERT_EQ(support::controlLine(control, "refuse 1 4"), "ok");
    const Run refused = ctl({"numbers", "01", "--channel", "0", "--set", "1=9", "2=8", "--download"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("refused sensor 01 4 times"), std::string::npos) << refused.err;
    // Sensor 1 comes first and is refused, so the valid 2=8 behind it must not be sent either.
    EXPECT_EQ(refused.out.find("sent "), std::string::npos) << refused.out;
}

TEST_F(NumbersAgainstRxqsim, ExportWritesWhatTheDataDisplayWrites)
{
    const Run run = ctl({"export", "01", "--dir", dir.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, (dir / "model01.txt").string() + "\n");

    // The program's own export over the same pty, into a directory of its own.
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    LinkSettings settings;
    LinkState state;
    LinkContext link{settings, state, clock, ports};
    const std::string device = ptyLink;
    // Points the COM1 name at the pty and leaves other names unset. It has to be in place before
    // the link is opened.
    link.env = [device](std::string_view name) -> std::optional<std::string> {
        return name == "RXQ5300_COM1" ? std::optional<std::string>(device) : std::nullopt;
    };
    // Success is 1 here but 0 for readModuleParams below.
    ASSERT_EQ(openSerialLink(link), 1) << state.lastOpenError;
    echoTest(link);
    auto table = std::make_unique<ModuleTable>();
    // The one slot is filled by hand in place of a search; readModuleParams then reads the module
    // at that address.
    table->slots[0].address = 0x01;
    table->moduleCount = 1;
    ASSERT_EQ(readModuleParams(link, *table, 0), 0);
    // Both exports name their file model01.txt, so this one needs its own folder.
    const fs::path own = dir / "own";
    fs::create_directories(own);
    EXPECT_EQ(writeSensorList(link, table->slots[0], own.string()).failure, ExportFailure::None);
    closeSerialLink(link);

    const std::string text = fileText(dir / "model01.txt");
    EXPECT_EQ(text, fileText(own / "model01.txt"));
    // Pins the first 30 characters, line end included, so two equal but empty files would not
    // pass.
    EXPECT_EQ(text.substr(0, 30), "\r\n Model addr:01H, ch:0, num:3");
}

}  // namespace
}  // namespace rxq
