// The program: the real platform, the Qt window system, one App.
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/discovery_interface.h"
#include "platform/clock.h"
#include "platform/com_port_names.h"
#include "platform/posix_serial.h"
#include "platform/posix_tcp.h"
#include "platform/posix_udp.h"
#include "ui/qt/qt_application.h"

int main(int argc, char** argv)
{
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    platform::PosixTcpNet tcp;
    platform::PosixUdpNet posixUdp;
    const platform::EnvLookup env = platform::processEnvironment();
    std::unique_ptr<platform::FixedInterfacesUdpNet> fixedUdp;
    if (auto text = env(rxq::kDiscoveryInterfaceVariable)) {
        if (auto interface = rxq::parseDiscoveryInterface(*text))
            fixedUdp = std::make_unique<platform::FixedInterfacesUdpNet>(posixUdp, std::vector{*interface});
        else
            std::cerr << "rxq5300: " << rxq::kDiscoveryInterfaceVariable << "=" << *text
                      << " is not ADDRESS/MASK; discovery uses every interface\n";
    }
    platform::UdpNet& udp = fixedUdp ? static_cast<platform::UdpNet&>(*fixedUdp) : posixUdp;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);

    ui::qt::QtApplication application(argc, argv);
    rxq::App app(application.desktop(),
                 rxq::AppPlatform{clock, ports, tcp, udp, env, ec ? std::string(".") : cwd.string()});
    return rxq::runProgram(app, application);
}
