// The program: the real platform, the Qt window system, one App.
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/command_line.h"
#include "app/discovery_interface.h"
#include "app/language_setting.h"
#include "platform/clock.h"
#include "platform/com_port_names.h"
#include "platform/posix_serial.h"
#include "platform/posix_tcp.h"
#include "platform/posix_udp.h"
#include "link/traffic_log.h"
#include "link/traffic_log_udp.h"
#include "resources/locale_language.h"
#include "rxq_version.h"
#include "ui/qt/qt_application.h"

// The objects are built so that each outlives those holding a reference or pointer to it: the log
// before the UDP wrapper, the network objects before App. Keep this order when adding one, since
// destruction runs in reverse.
int main(int argc, char** argv)
{
    rxq::CommandLine line = rxq::parseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.error.empty()) {
        std::cerr << "rxq5300: " << line.error << "\n" << rxq::commandLineHelp();
        return 2;
    }
    // With both options given, the version is printed and the help is not.
    if (line.help || line.version) {
        std::cout << (line.version ? std::string("rxq5300 " RXQ_VERSION "\n") : rxq::commandLineHelp());
        return 0;
    }
    std::unique_ptr<rxq::TrafficLog> traffic;
    if (line.trafficLog) {
        std::string error;
        traffic = rxq::TrafficLog::open(*line.trafficLog, error);
        // A log that was asked for but can't be opened stops the start, unlike a bad discovery
        // interface below, which only warns.
        if (!traffic) {
            std::cerr << "rxq5300: " << error << "\n";
            return 2;
        }
    }
    platform::RealClock clock;
    platform::PosixSerialPorts ports(clock);
    // A port open when the window is killed is still left as it was found.
    platform::restoreSerialPortsOnSignal();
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
    // The cast gives both branches one common type. The wrappers stack: the log, if any, sits on
    // top of the fixed interfaces, if any, which sit on the real network.
    platform::UdpNet& baseUdp = fixedUdp ? static_cast<platform::UdpNet&>(*fixedUdp) : posixUdp;
    std::unique_ptr<rxq::TrafficLogUdpNet> loggedUdp;
    if (traffic)
        loggedUdp = std::make_unique<rxq::TrafficLogUdpNet>(baseUdp, *traffic);
    platform::UdpNet& udp = loggedUdp ? static_cast<platform::UdpNet&>(*loggedUdp) : baseUdp;
    std::error_code ec;
    // The error_code form does not throw; if the directory can't be read, "." stands in for it,
    // both here and in AppPlatform.
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    std::string languageError;
    // Set before the application and its window exist.
    rxq::resources::setLanguage(rxq::chooseLanguage(line.language, ec ? std::string(".") : cwd.string(), languageError,
                                                    rxq::resources::languageOfLocale(env)));
    if (!languageError.empty())
        std::cerr << "rxq5300: " << languageError << "\n";

    // Qt keeps the argument vector it was given for as long as it runs.
    std::vector<char*> qtArgs;
    for (std::string& arg : line.rest)
        qtArgs.push_back(arg.data());
    // An argument vector ends in a null pointer, which the count below leaves out.
    qtArgs.push_back(nullptr);
    int qtArgc = static_cast<int>(line.rest.size());
    ui::qt::QtApplication application(qtArgc, qtArgs.data());
    rxq::App app(application.desktop(),
                 rxq::AppPlatform{clock, ports, tcp, udp, env, ec ? std::string(".") : cwd.string()});
    // Null when no log was asked for.
    app.link.traffic = traffic.get();
    return rxq::runProgram(app, application);
}
