// An adapter named only by a by-id link, as udev names a technician's USB converter: rxqctl
// searches and reads the demo bus through it exactly as through the simulator's own path, and the
// port's terminal settings are back as they were after rxqctl ends, normally or by a signal.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using rxq::built;
using rxq::Child;

class AdapterById : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(built("sim/app/rxqsim")) || !fs::exists(built("src/ctl/rxqctl")))
            GTEST_SKIP() << "rxqsim or rxqctl is not built";
        dir = fs::temp_directory_path() / ("rxq-by-id-" + std::to_string(::getpid()));
        fs::create_directories(dir / "serial/by-id");
        const char* source = std::getenv("RXQ_SOURCE_DIR");
        sim = std::make_unique<support::SimProcess>(support::SimProcess::Launch{
            .args = {"-s", (fs::path(source ? source : ".") / "sim" / "scenarios" / "demo.json").string(), "--pty",
                     (dir / "com1").string()}});
        ASSERT_TRUE(sim->ready()) << sim->error();
        byId = (dir / "serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0").string();
        fs::create_symlink(fs::read_symlink(dir / "com1"), byId);
        before = setOddTerminal();
    }
    void TearDown() override
    {
        sim.reset();
        fs::remove_all(dir);
    }

    // What a terminal program might have left on the port: cooked, echoing, 1200 baud, 7E2.
    termios setOddTerminal()
    {
        const int fd = ::open(byId.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio {};
        ::tcgetattr(fd, &tio);
        tio.c_lflag |= ICANON | ECHO;
        tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
        ::cfsetispeed(&tio, B1200);
        ::cfsetospeed(&tio, B1200);
        ::tcsetattr(fd, TCSANOW, &tio);
        ::tcgetattr(fd, &tio);
        ::close(fd);
        return tio;
    }
    void expectTerminalAsBefore(const char* after)
    {
        const int fd = ::open(byId.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << after;
        termios now {};
        ::tcgetattr(fd, &now);
        ::close(fd);
        EXPECT_EQ(now.c_iflag, before.c_iflag) << after;
        EXPECT_EQ(now.c_oflag, before.c_oflag) << after;
        EXPECT_EQ(now.c_cflag, before.c_cflag) << after;
        EXPECT_EQ(now.c_lflag, before.c_lflag) << after;
        EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&before)) << after;
        EXPECT_EQ(0, std::memcmp(now.c_cc, before.c_cc, sizeof now.c_cc)) << after;
    }

    int ctl(std::vector<std::string> args, std::string* out = nullptr)
    {
        args.insert(args.begin(), built("src/ctl/rxqctl").string());
        Child child(args);
        const int status = child.exitStatus(std::chrono::seconds(120));
        if (out)
            *out = child.output();
        return status;
    }

    fs::path dir;
    std::string byId;
    termios before{};
    std::unique_ptr<support::SimProcess> sim;
};

TEST_F(AdapterById, SearchesAndReadsAsThroughTheSimulatorsPathAndLeavesThePortAsFound)
{
    std::string throughById, throughPath;
    ASSERT_EQ(ctl({"search", "--last", "12", "--json", "--device", byId}, &throughById), 0);
    expectTerminalAsBefore("search");
    ASSERT_EQ(ctl({"search", "--last", "12", "--json", "--device", (dir / "com1").string()}, &throughPath), 0);
    auto modules = [](const std::string& json) { return nlohmann::json::parse(json).at("modules"); };
    EXPECT_EQ(modules(throughById), modules(throughPath));
    EXPECT_EQ(modules(throughById).size(), 2u);
    before = setOddTerminal();
    std::string values;
    ASSERT_EQ(ctl({"values", "01", "--channel", "0", "--device", byId}, &values), 0);
    EXPECT_FALSE(values.empty());
    expectTerminalAsBefore("values");
}

// A pty has no kernel RS-485 mode: --rs485 is refused in one line naming the ioctl's error, the
// link is not opened, and the port is as it was.
TEST_F(AdapterById, AnAdapterRefusingTheKernelsRs485ModeIsNotUsed)
{
    const std::string errors = (dir / "errors").string();
    Child search({built("src/ctl/rxqctl").string(), "search", "--last", "2", "--rs485", "--device", byId}, errors);
    EXPECT_EQ(search.exitStatus(std::chrono::seconds(30)), 2);
    std::ifstream in(errors);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "rxqctl: " + byId + ": the kernel's RS-485 mode was refused (TIOCSRS485: " + std::strerror(ENOTTY) + ")\n");
    expectTerminalAsBefore("--rs485 refused");
}

TEST_F(AdapterById, APortIsLeftAsFoundWhenRxqctlIsInterrupted)
{
    // SIGTERM in the middle of a search (rxqctl's own handler), SIGINT in a watch (the watch's).
    {
        Child search({built("src/ctl/rxqctl").string(), "search", "--device", byId});
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        search.signal(SIGTERM);
        EXPECT_EQ(search.exitStatus(std::chrono::seconds(20)), -1);  // ended by the signal, as before
        expectTerminalAsBefore("SIGTERM in a search");
    }
    {
        Child watch({built("src/ctl/rxqctl").string(), "values", "01", "--channel", "0", "--watch", "1", "--device",
                     byId});
        ASSERT_TRUE(watch.readUntil("\n", std::chrono::seconds(30)));
        watch.signal(SIGINT);
        watch.exitStatus(std::chrono::seconds(20));
        expectTerminalAsBefore("SIGINT in a watch");
    }
}

}  // namespace
