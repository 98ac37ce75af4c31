// The program: the real platform, the Qt window system, one App.
#include <filesystem>
#include <system_error>

#include "app/app.h"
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
    platform::PosixUdpNet udp;
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);

    ui::qt::QtApplication application(argc, argv);
    rxq::App app(application.desktop(),
                 rxq::AppPlatform{clock, ports, tcp, udp, platform::processEnvironment(), ec ? std::string(".") : cwd.string()});
    return rxq::runProgram(app, application);
}
