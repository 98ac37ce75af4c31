// rxqsim as a process: a round trip over its pty, its TCP gateway and its UDP responder, the
// traffic log, a clean stop on SIGTERM, and the error for a broken scenario.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/sim_process.h"

namespace fs = std::filesystem;

namespace {

// Waits are generous: they only keep a broken run from hanging.
constexpr int kPatienceMs = 5000;

// Each test starts the simulator as a child through support::SimProcess, asks it where it listens
// and talks to it with plain POSIX calls, so no rxqctl code takes part. The fixture gives the
// tests a scratch directory for the pty link, the traffic log and the broken scenario. Replies on
// the pty and TCP are gathered by readReply up to the closing carriage return, while a UDP reply
// is taken whole with one recv. terminate() comes last and returns the exit code; the log and the
// link are looked at only after it.
fs::path scenario(const std::string& name)
{
    const char* dir = std::getenv("RXQ_SOURCE_DIR");
    return fs::path(dir ? dir : ".") / "sim" / "scenarios" / (name + ".json");
}

// Reads from fd until a carriage return arrives, or for at most waitMs.
std::string readReply(int fd, int waitMs = kPatienceMs)
{
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // A reply may come in pieces, so bytes are added until the last one is a carriage return. On a
    // timeout, end of file or read error the caller gets what has come so far. An empty string
    // therefore means silence, which the 300 ms call below relies on.
    while (std::chrono::steady_clock::now() < deadline && (reply.empty() || reply.back() != '\r')) {
        pollfd p{fd, POLLIN, 0};
        // The short poll lets the loop look at the deadline every 20 ms; a poll that fails is
        // simply tried again until then.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
}

// Raw mode matters here: with the terminal's usual input settings a carriage return can be turned
// into a newline, and readReply would never see its end mark. The ASSERTs return from this
// function only, so a failure is recorded but the calling test goes on.
void setRate(int fd, speed_t rate)
{
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, rate);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
}

class SimTransports : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(support::SimProcess::defaultProgram()))
            GTEST_SKIP() << "no rxqsim at " << support::SimProcess::defaultProgram();
        dir_ = fs::temp_directory_path() / ("rxqsim-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SimTransports, PtyRoundTripAtTheLineRateOnly)
{
    const fs::path link = dir_ / "com1";
    const fs::path log = dir_ / "traffic.jsonl";
    support::SimProcess sim({.args = {"--scenario", scenario("demo").string(), "--pty", link.string(), "--log", log.string()}});
    ASSERT_EQ(sim.served("link"), link.string()) << sim.output();
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    setRate(fd, B9600);
    ASSERT_EQ(::write(fd, "$01M\r", 5), 5);
    EXPECT_EQ(readReply(fd), "!01RXQ5586\r");
    // A pty carries bytes whatever rate is set, so the expected silence has to come from the
    // simulator looking at the rate on the line.
    setRate(fd, B19200);
    ASSERT_EQ(::write(fd, "$01M\r", 5), 5);
    EXPECT_EQ(readReply(fd, 300), "");
    ::close(fd);

    EXPECT_EQ(sim.terminate(), 0);
    EXPECT_FALSE(fs::is_symlink(link));
    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find(R"("dir":"rx")"), std::string::npos) << first;
    // The request byte by byte: 24 is '$', 30 31 is "01", 4D is 'M' and 0D the carriage return.
    EXPECT_NE(first.find(R"("hex":"24 30 31 4D 0D")"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("transport":"pty")"), std::string::npos) << first;
}

TEST_F(SimTransports, TcpGatewayAndUdpIdentify)
{
    // Port 0 lets the system choose a free port, so runs side by side do not collide; sim.port()
    // then tells which one it was.
    support::SimProcess sim({.args = {"--scenario", scenario("demo").string(), "--tcp", "127.0.0.1:0", "--udp", "127.0.0.1:0"}});
    ASSERT_GT(sim.port("tcp"), 0) << sim.output();
    ASSERT_GT(sim.port("udp"), 0) << sim.output();

    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(sim.port("tcp")));
    ASSERT_EQ(::connect(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::send(tcp, "$45M\r", 5, 0), 5);
    EXPECT_EQ(readReply(tcp), "!45RXQ5786\r");
    ::close(tcp);

    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    a.sin_port = htons(static_cast<uint16_t>(sim.port("udp")));
    struct Case {
        uint8_t code;
        size_t length;
    } cases[] = {{0xF6, 30}, {0xF8, 124}};
    for (const Case& c : cases) {
        const uint8_t query[] = {0, 0, 0, c.code};
        ASSERT_EQ(::sendto(udp, query, 4, 0, reinterpret_cast<sockaddr*>(&a), sizeof a), 4);
        pollfd p{udp, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, kPatienceMs), 1);
        // Larger than either expected reply, so one that is too long shows up as a wrong n and is
        // not cut down to the right length.
        uint8_t reply[300];
        const ssize_t n = ::recv(udp, reply, sizeof reply, 0);
        ASSERT_EQ(n, static_cast<ssize_t>(c.length));
        if (c.code == 0xF6) {
            EXPECT_EQ(std::vector<uint8_t>(reply + 24, reply + 30), (std::vector<uint8_t>{0x00, 0x20, 0x4A, 0x53, 0x00, 0x01}));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(reply + 4, reply + 8), (std::vector<uint8_t>{127, 0, 0, 1}));
            // The port comes low byte first: 40000 is 0x9C40 and arrives as 0x40, 0x9C.
            EXPECT_EQ(reply[24] | reply[25] << 8, sim.port("tcp"));
        }
    }
    ::close(udp);
    EXPECT_EQ(sim.terminate(), 0);
}

TEST_F(SimTransports, BrokenScenarioGivesOneClearError)
{
    const fs::path bad = dir_ / "bad.json";
    // The comma before the closing brace breaks the JSON on its third line, hence ":3:" in the
    // message. The unnamed stream closes at the end of the statement, so the file is complete
    // before the simulator starts.
    std::ofstream(bad) << "{\n  \"modules\": [\n    {\"address\": 1,}\n  ]\n}\n";
    support::SimProcess sim({.args = {"--scenario", bad.string(), "--tcp", "127.0.0.1:0"}});
    EXPECT_EQ(sim.terminate(), 1);
    EXPECT_NE(sim.output().find("rxqsim: " + bad.string() + ":3:"), std::string::npos) << sim.output();
}

}  // namespace
