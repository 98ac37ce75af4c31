/*
 * Connects the simulated bus to real descriptors in a single thread. The constructor opens what
 * the options ask for, and run() then polls it all, passing each ready descriptor to its handler.
 * Handlers for the pty and TCP clients feed the bytes to an endpoint and put the replies in the
 * outbox with a due time, which flushDue() sends once it has come; UDP and control answers go out
 * at once. Due times and nowUs() count from the same start, and a connection's id ties a reply to
 * its receiver.
 */
#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "core/control.h"
#include "core/control_lines.h"

namespace simapp {

namespace {

// The outbox id of the pty. Client ids start at 1, so they cannot clash with it.
constexpr int kPtyId = 0;
constexpr int kUdpPort = 30718;

int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Replaces a link left at this path but refuses to remove anything else. lstat looks at the link
// itself, so one whose target is gone is still found and replaced.
void makeLink(const std::string& link, const std::string& target)
{
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            throw std::runtime_error(link + " exists and is not a symbolic link; not replacing it");
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0)
        throw std::runtime_error("cannot create the link " + link + ": " + std::strerror(errno));
}

}  // namespace

Server::Server(sim::Simulation& simulation, const Options& options)
    : simulation_(simulation), options_(options), ptyEndpoint_(simulation.bus(), simulation.serial().converter(), "pty"),
      startNs_(steadyNs())
{
    if (!options_.logFile.empty()) {
        // The sink shares ownership of the stream, which keeps the file open for as long as the
        // sink exists. Each line is flushed, so a reader can follow the log during the run.
        auto file = std::make_shared<std::ofstream>(options_.logFile, std::ios::app);
        if (!*file)
            throw std::runtime_error("cannot write the log file " + options_.logFile);
        simulation_.bus().log().setSink([file](const sim::LogEntry& e) { *file << sim::toJsonLine(e) << '\n' << std::flush; });
    }
    simulation_.bus().log().keepInMemory(false);

    // These signals are blocked so that they arrive through signals_ as a readable descriptor.
    // With their default action they would end the process at once, and the destructor would not
    // remove the link and the control socket. SIGPIPE is ignored so that writing to a closed peer
    // fails with an error instead of ending the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    signals_ = Fd(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));

    if (!options_.ptyLink.empty()) {
        pty_ = openPty(ptyDevice_);
        makeLink(options_.ptyLink, ptyDevice_);
    }
    sim::GatewayConfig& gateway = simulation_.gatewayConfig();
    const sim::GatewaySettings& given = simulation_.gateway().settings();
    // The gateway reports the first TCP address it serves (the UDP one, when it answers discovery),
    // unless the scenario fixes it.
    for (size_t i = 0; i < options_.tcp.size(); ++i) {
        std::string& text = options_.tcp[i];
        Endpoint where = parseEndpoint(text.empty() ? "127.0.0.1:10001" : text, 10001);
        tcp_.push_back(listenTcp(where));
        text = where.host + ":" + std::to_string(where.port);
        if (i == 0 && !given.portGiven)
            gateway.setTcpPort(static_cast<uint16_t>(where.port));
        if (i == 0 && !given.addressGiven)
            gateway.setAddress(ipv4Bytes(where.host));
    }
    if (options_.udp) {
        Endpoint where = parseEndpoint(options_.udp->empty() ? "127.0.0.1" : *options_.udp, kUdpPort);
        udp_ = bindUdp(where);
        options_.udp = where.host + ":" + std::to_string(where.port);
        if (!given.addressGiven)
            gateway.setAddress(ipv4Bytes(where.host));
        // where.port already holds the port really bound, so both UDP sockets share it even when 0
        // was asked for.
        if (const auto broadcast = broadcastAddressOf(where.host)) {
            Endpoint b{*broadcast, where.port};
            udpBroadcast_ = bindUdp(b);
        }
    }
    if (!options_.controlSocket.empty())
        control_ = listenUnix(options_.controlSocket);
}

Server::~Server()
{
    // Removes the link only if it still points to our pty; another instance may have replaced it
    // since. readlink does not terminate the text, so its length comes from n.
    if (!options_.ptyLink.empty() && pty_) {
        char target[256] = {};
        const ssize_t n = ::readlink(options_.ptyLink.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == ptyDevice_)
            ::unlink(options_.ptyLink.c_str());
    }
    if (control_)
        ::unlink(options_.controlSocket.c_str());
}

// Whole milliseconds, rounded down, from the same start as nowUs(): 1,999,999 ns after the start
// is 1 ms here and 1999 us there.
int64_t Server::nowMs() const { return (steadyNs() - startNs_) / 1000000; }

int64_t Server::nowUs() const { return (steadyNs() - startNs_) / 1000; }

int Server::run()
{
    if (pty_) {
        std::printf("pty %s\n", ptyDevice_.c_str());
        std::printf("link %s\n", options_.ptyLink.c_str());
    }
    for (const std::string& where : options_.tcp)
        std::printf("tcp %s\n", where.c_str());
    if (udp_)
        std::printf("udp %s\n", options_.udp->c_str());
    if (control_)
        std::printf("control %s\n", options_.controlSocket.c_str());
    std::printf("ready\n");
    // Standard output to a pipe is buffered in full, so without the flush a parent process waiting
    // for "ready" would not see it.
    std::fflush(stdout);

    while (!stop_) {
        // Rebuilt on each pass, because clients come and go and the pty is left out while idle.
        // who[i] describes fds[i], so both grow together in watch().
        std::vector<pollfd> fds;
        std::vector<std::pair<int, int>> who;  // (kind, id)
        auto watch = [&](int fd, int kind, int id) {
            fds.push_back({fd, POLLIN, 0});
            who.emplace_back(kind, id);
        };
        enum { kSignal, kPty, kTcpListen, kTcpClient, kUdp, kControlListen, kControlClient, kStdin };
        watch(signals_.get(), kSignal, 0);
        int64_t timeoutUs = 1000000;
        const int64_t now = nowMs();
        if (pty_) {
            // A pty whose terminal side is closed reports a hang-up on every poll, which would
            // make the loop spin. It is left out until ptyIdleUntil_, and the sleep is cut to
            // match: 1 ms left gives 1000 us.
            if (now >= ptyIdleUntil_)
                watch(pty_.get(), kPty, kPtyId);
            else
                timeoutUs = std::min(timeoutUs, (ptyIdleUntil_ - now) * 1000);
        }
        for (size_t i = 0; i < tcp_.size(); ++i)
            watch(tcp_[i].get(), kTcpListen, static_cast<int>(i));
        for (auto& [id, c] : tcpClients_)
            watch(c.fd.get(), kTcpClient, id);
        if (udp_)
            watch(udp_.get(), kUdp, 0);
        if (udpBroadcast_)
            watch(udpBroadcast_.get(), kUdp, 1);
        if (control_)
            watch(control_.get(), kControlListen, 0);
        for (auto& [id, c] : controlClients_)
            watch(c.fd.get(), kControlClient, id);
        if (options_.stdinControl)
            watch(STDIN_FILENO, kStdin, 0);
        // Asked last, just before sleeping, so that the time spent building the list does not
        // delay a reply.
        const int64_t next = outbox_.usUntilNext(nowUs());
        if (next >= 0)
            timeoutUs = std::min(timeoutUs, next);

        // ppoll takes nanoseconds, where poll would round to milliseconds: 2500 us becomes 0 s and
        // 2,500,000 ns.
        const timespec limit{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>(timeoutUs % 1000000) * 1000};
        const int ready = ::ppoll(fds.data(), fds.size(), &limit, nullptr);
        if (ready < 0 && errno != EINTR)
            return 1;
        // After EINTR ready is negative and revents means nothing, so the handlers are skipped,
        // but due replies are still flushed. A hang-up or error also sets revents; the handler's
        // read then reports it. A client handler closes only its own id, so the ids still to come
        // in this pass stay valid.
        for (size_t i = 0; i < fds.size() && ready > 0; ++i) {
            if (!fds[i].revents)
                continue;
            const auto [kind, id] = who[i];
            switch (kind) {
            case kSignal:
                stop_ = true;
                break;
            case kPty:
                onPty();
                break;
            case kTcpListen:
                onTcpAccept(id);
                break;
            case kTcpClient:
                onTcpClient(id);
                break;
            case kUdp:
                onUdp(id == 1 ? udpBroadcast_.get() : udp_.get());
                break;
            case kControlListen:
                onControlAccept();
                break;
            case kControlClient:
                onControlClient(id);
                break;
            case kStdin:
                onStdin();
                break;
            }
        }
        flushDue();
    }
    return 0;
}

void Server::onPty()
{
    uint8_t buffer[4096];
    const ssize_t n = ::read(pty_.get(), buffer, sizeof buffer);
    if (n <= 0) {
        // No program has the terminal side open (EIO): look again shortly, soon enough that a
        // program's first frame after its open is heard at once, as a converter would hear it.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            ptyIdleUntil_ = nowMs() + 1;
        return;
    }
    // Read for each chunk, as the program may change the rate between frames.
    const int baud = ptyBaud(pty_.get());
    // The pty takes a frame at once; the modules hear its last byte only when it would have
    // crossed the wire, and react from then on.
    const int64_t now = nowUs();
    const int64_t arrivedUs = ptyLine_.arrival(now, baud, static_cast<int>(n));
    const int64_t arrivedMs = arrivedUs / 1000;
    const auto emissions = ptyEndpoint_.receive(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), baud, arrivedMs);
    // Each reply byte reaches the program when it has crossed the wire, as a UART hands it over
    // (behind a USB converter: in the chunks of its latency timer).
    for (sim::TimedBytes& t : sim::serialDeliveries(emissions, arrivedMs, arrivedUs, now, {baud, options_.usbLatencyMs, 1}))
        outbox_.add({t.dueUs, kPtyId, std::move(t.bytes)});
}

void Server::onTcpAccept(int listener)
{
    const int fd = ::accept4(tcp_.at(static_cast<size_t>(listener)).get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    // TCP and control clients draw from one counter and ids are not handed out twice, so a late
    // reply cannot reach a newer connection.
    const int id = nextId_++;
    Client& c = tcpClients_[id];
    c.fd = Fd(fd);
    // Each connection gets its own endpoint, so partial frames of two clients do not mix, while
    // the bus and the gateway's configuration are shared.
    c.gateway.emplace(simulation_.bus(), simulation_.gatewayConfig(), simulation_.gateway().settings());
}

void Server::onTcpClient(int id)
{
    Client& c = tcpClients_.at(id);
    uint8_t buffer[4096];
    const ssize_t n = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        closeClient(id);
        return;
    }
    if (n < 0)
        return;
    // startMs is on the clock of the nowMs() passed in, so multiplying by 1000 gives the outbox's
    // microseconds.
    for (sim::Emission& e : c.gateway->receive(std::span<const uint8_t>(buffer, static_cast<size_t>(n)), nowMs()))
        outbox_.add({e.startMs * 1000, id, std::move(e.bytes)});
}

// Works for both kinds of client, as an id is in only one of the maps. Erasing the entry destroys
// the Client and its Fd, so callers must not use their reference to it afterwards.
void Server::closeClient(int id)
{
    tcpClients_.erase(id);
    controlClients_.erase(id);
    outbox_.dropConnection(id);
}

void Server::onUdp(int fd)
{
    // Takes all waiting datagrams in one wake-up and ends when recvfrom fails. A length of 0 is an
    // empty datagram, not an end.
    for (;;) {
        uint8_t buffer[1500];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        const std::span<const uint8_t> datagram(buffer, static_cast<size_t>(n));
        sim::TrafficLog& log = simulation_.bus().log();
        log.add({nowMs(), "udp", "rx", 0, {datagram.begin(), datagram.end()}});
        if (auto reply = sim::answerDatagram(simulation_.gatewayConfig(), datagram)) {
            // Answers go back to the sender only, never to a broadcast address.
            ::sendto(udp_.get(), reply->data(), reply->size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
            log.add({nowMs(), "udp", "tx", 0, *reply});
        }
    }
}

void Server::onControlAccept()
{
    const int fd = ::accept4(control_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0)
        controlClients_[nextId_++].fd = Fd(fd);
}

// Feeds received text to the control commands and returns one answer line per command. `pending`
// belongs to the caller's channel and carries an unfinished line to the next call. Lines after a
// quit in the same chunk are still applied, and a later line cannot clear stop_.
std::string Server::controlLines(std::string& pending, const std::string& chunk)
{
    std::string answers;
    for (const std::string& line : sim::takeControlLines(pending, chunk)) {
        const sim::ControlResult r = sim::applyControlLine(simulation_.bus(), line);
        answers += r.answer + "\n";
        stop_ = stop_ || r.quit;
    }
    return answers;
}

void Server::onControlClient(int id)
{
    Client& c = controlClients_.at(id);
    char buffer[1024];
    const ssize_t n = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        closeClient(id);
        return;
    }
    if (n < 0)
        return;
    const std::string answers = controlLines(c.pending, std::string(buffer, static_cast<size_t>(n)));
    // Sent directly, not through the outbox, as control answers have no wire time. stop_ is tested
    // only at the top of the loop, so the answer to quit still goes out.
    if (!answers.empty())
        ::send(c.fd.get(), answers.data(), answers.size(), MSG_NOSIGNAL);
}

void Server::onStdin()
{
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        if (n == 0 || errno != EINTR)
            stop_ = true;  // end of input was asked to stop us
        return;
    }
    const std::string answers = controlLines(stdinPending_, std::string(buffer, static_cast<size_t>(n)));
    std::fputs(answers.c_str(), stdout);
    std::fflush(stdout);
}

// Sends the replies whose time has come, at the end of each pass. A failed pty write loses that
// reply and rests the pty for 50 ms; replies for a client no longer in the map are skipped.
void Server::flushDue()
{
    for (const Outgoing& o : outbox_.takeDue(nowUs())) {
        if (o.connection == kPtyId) {
            if (pty_ && ::write(pty_.get(), o.bytes.data(), o.bytes.size()) < 0)
                ptyIdleUntil_ = nowMs() + 50;
            continue;
        }
        const auto it = tcpClients_.find(o.connection);
        if (it != tcpClients_.end())
            ::send(it->second.fd.get(), o.bytes.data(), o.bytes.size(), MSG_NOSIGNAL);
    }
}

}  // namespace simapp
