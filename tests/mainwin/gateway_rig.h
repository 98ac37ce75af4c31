#pragma once
// The program on 192.168.1.5/24 with one network gateway at 192.168.1.120 in front of a simulated
// bus: discovery over the fake UDP layer, the bus behind the fake TCP port.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app_rig.h"
#include "connection/gateway_discovery.h"
#include "connection/long_waits.h"
#include "resources/comm_dialog_1008.h"
#include "resources/gateway_dialogs.h"

namespace rxq::testrig {

namespace gw_res = resources;
namespace gw_sel = gateway_select_ids;

constexpr const char* kConnected = "Domain Name/IP = 192.168.1.120 < 192.168.1.120 >  \r\n已连接, 按<确认>键继续! ";
constexpr int kNetKind = 4;  // "RXQ7340(NET<->485)" in combo 800
constexpr int kGatewayTcpPort = 10001;

constexpr uint32_t ip(int a, int b, int c, int d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}

constexpr uint32_t kGatewayAddress = ip(192, 168, 1, 120);

// The selection dialog's row for the gateway at this baud rate.
inline std::string row(int baud)
{
    std::string rate = std::to_string(baud);
    rate.insert(0, 5 - std::min<size_t>(5, rate.size()), ' ');
    return " 0-192.168.1.120<192.168.1.5>   -10001-" + rate + " <00204A-530001>";
}

// The program on 192.168.1.5/24 with one gateway at 192.168.1.120: its discovery answers carry the
// simulated gateway's configuration block as rxqsim would serve it there (its address and TCP
// port filled in, the baud code given), and its TCP port leads to the demo bus at 9600 baud.
struct GatewayRig : testrig::AppRig {
    explicit GatewayRig(uint8_t baudCode)
    {
        udp.interfaces = std::vector<platform::Ipv4Interface>{{ip(127, 0, 0, 1), ip(255, 0, 0, 0), "lo"},
                                                               {ip(192, 168, 1, 5), ip(255, 255, 255, 0), "eth0"}};
        sim::GatewayConfig config = sim->simulation.gatewayConfig();
        config.setAddress({192, 168, 1, 120});
        config.setTcpPort(kGatewayTcpPort);
        config.setBaudCode(baudCode);
        served = config.block;
        platform::FakeGateway g = platform::FakeGateway::make(kGatewayAddress, 0, 0, 0, config.mac);
        g.configBlock = config.block;
        udp.addGateway(g);
        tcp.listen({192, 168, 1, 120}, kGatewayTcpPort, &gatewayEnd);
        clock.onAdvance([this](int64_t now) {
            advances.push_back({now, desktop.waitCursorDepth(), desktop.waitShown()});
        });
    }

    // The last move of the clock was the gateway's restart wait, under the wait cursor.
    bool endedWithRestartWait() const
    {
        // The clock's last moves: the restart wait in steps, its notice up and counting down, all
        // under the wait cursor.
        size_t first = advances.size();
        while (first > 0 && advances[first - 1].notice && advances[first - 1].cursorDepth > 0)
            --first;
        if (first == 0 || first == advances.size())
            return false;
        const auto& notices = desktop.waitNotices();
        const auto shown = [&](int leftMs) {
            return std::find(notices.begin(), notices.end(), timeLeftText(kGatewayRestartingText, leftMs)) != notices.end();
        };
        return advances.back().at - advances[first - 1].at == kGatewayRestartWaitMs && shown(9000) && shown(1000) &&
               !desktop.waitShown();
    }

    // Converter kind, "搜索 IP 参数...", the one row with its baud rate taken, and the dialog refilled.
    void takeTheGateway(int baud)
    {
        desktop.chooseItem(gw_res::kCommConverter, kNetKind)
            .click(gw_res::kCommSearchGateways)
            .onScreen(kGatewaySelectDialogId)
            .inspect([baud](ui::testing::ScriptedDialog& d) { EXPECT_EQ(d.lines(gw_sel::kList), std::vector<std::string>{row(baud)}); })
            .click(gw_sel::kTake)
            .onScreen(gw_res::kCommDialog)
            .inspect([baud](ui::testing::ScriptedDialog& d) {
                EXPECT_EQ(d.text(gw_res::kCommHost), "192.168.1.120");
                EXPECT_EQ(d.text(gw_res::kCommTcpPort), "10001");
                EXPECT_EQ(d.text(gw_res::kCommGatewayBaud), std::to_string(baud));
            });
    }

    platform::BusGatewayFarEnd gatewayEnd{sim->farEnd, 9600};
    std::array<uint8_t, 120> served{};
    struct Advance {
        int64_t at;       // time after the move
        int cursorDepth;  // wait cursor depth meanwhile
        bool notice;      // a wait notice was up
    };
    std::vector<Advance> advances;  // every move of the clock
};

}  // namespace rxq::testrig
