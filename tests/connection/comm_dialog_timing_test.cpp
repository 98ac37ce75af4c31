// The end-rule check box of the communication settings dialog: off until the user turns it on,
// the choice taken at once and remembered beside the settings file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "connection/comm_dialog.h"
#include "connection/gateway_table.h"
#include "link/timing_preference.h"
#include "platform/fake_serial_line.h"
#include "platform/fake_udp.h"
#include "resources/comm_dialog_1008.h"
#include "ui/testing/scripted_desktop.h"

namespace rxq {
namespace {

namespace fs = std::filesystem;
namespace res = resources;

TEST(CommDialogTiming, TheCheckBoxTurnsTheEndRuleOnAndItIsRemembered)
{
    const fs::path dir = fs::temp_directory_path() / ("rxq-timing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    platform::VirtualClock clock;
    platform::FakeSerialPorts ports;
    platform::FakeUdpNet udp{clock};
    ui::testing::ScriptedDesktop desktop{clock};
    LinkSettings settings;
    LinkState state;
    state.startDirectory = dir.string();
    GatewayTable gateways;
    LinkContext link{settings, state, clock, ports};
    GatewayDialogContext gateway{desktop, clock, udp, gateways, settings, state};

    desktop.click(res::kCommEndRule).click(res::kCommExit);
    runCommDialog(gateway, link);
    EXPECT_TRUE(state.replyEndRule);
    std::ifstream in(dir / kTimingFileName);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "end-rule\n");

    LinkState next;
    next.startDirectory = dir.string();
    loadTimingPreference(next);
    EXPECT_TRUE(next.replyEndRule);

    // Shown as it is, and turned off again.
    desktop.click(res::kCommEndRule).click(res::kCommExit);
    runCommDialog(gateway, link);
    EXPECT_FALSE(state.replyEndRule);
    loadTimingPreference(next);
    EXPECT_FALSE(next.replyEndRule);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rxq
