#pragma once
// The executable's event loop: one thread, poll() over the pty, the gateway's TCP and UDP
// sockets, the control channels and a signal descriptor; frames arrive and replies leave at their
// wire time, to the microsecond.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/scenario.h"
#include "core/wire_schedule.h"
#include "outbox.h"
#include "sockets.h"

namespace simapp {

struct Options {
    std::string scenario;
    std::string ptyLink;        // symlink to create for the pty; empty: no pty
    std::vector<std::string> tcp;  // ADDR[:PORT] each; "" the default; none: no TCP side
    std::optional<std::string> udp;  // ADDR[:PORT]
    std::string logFile;
    std::string controlSocket;
    bool stdinControl = false;
    int usbLatencyMs = 0;  // the pty's converter hands received bytes over at most every this many ms; 0: at once
};

class Server {
public:
    Server(sim::Simulation& simulation, const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Prints what it serves, one line each, then "ready"; runs until a signal, "quit" or (with
    // stdin control) the end of standard input. Returns the exit status.
    int run();

private:
    struct Client {
        Fd fd;
        std::string pending;                      // control: a partial line
        std::optional<sim::GatewayEndpoint> gateway;  // TCP: the connection's own framing
    };
    int64_t nowMs() const;
    int64_t nowUs() const;
    void onPty();
    void onTcpAccept(int listener);
    void onTcpClient(int id);
    void onUdp(int fd);
    void onControlAccept();
    void onControlClient(int id);
    void onStdin();
    std::string controlLines(std::string& pending, const std::string& chunk);
    void flushDue();
    void closeClient(int id);

    sim::Simulation& simulation_;
    Options options_;
    sim::SerialEndpoint ptyEndpoint_;
    Fd pty_;
    std::string ptyDevice_;
    int64_t ptyIdleUntil_ = 0;
    sim::LineClock ptyLine_;
    std::vector<Fd> tcp_;  // listening sockets, one per --tcp
    Fd udp_;
    Fd udpBroadcast_;  // the subnet's directed broadcasts, answered from udp_
    Fd control_;
    Fd signals_;
    std::map<int, Client> tcpClients_;
    std::map<int, Client> controlClients_;
    std::string stdinPending_;
    int nextId_ = 1;
    Outbox outbox_;
    bool stop_ = false;
    int64_t startNs_ = 0;
};

}  // namespace simapp
