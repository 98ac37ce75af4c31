// The real serial exchange on a pty against a peer that answers at once: how close the measured
// exchange time comes to the waits the formulas prescribe. Prints; never passes or fails.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "link/exchange.h"
#include "link/serial_port.h"
#include "link/wait_formulas.h"
#include "platform/posix_serial.h"

namespace {

// Answers every frame that ends in CR with `reply`, straight away.
void answerFrames(int master, const std::string& reply, const std::atomic<bool>& stop)
{
    // A frame can arrive split over several reads, so the bytes collect here until a CR turns up.
    std::string heard;
    while (!stop) {
        // The 5 ms timeout limits how long a set stop flag goes unnoticed; a timeout or poll error
        // just goes back to the test of stop.
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0)
            continue;
        char buffer[256];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        heard.append(buffer, static_cast<size_t>(got));
        // One reply goes out however many CRs a read brings, which matters because the frames sent
        // below consist of nothing but CRs.
        if (heard.find('\r') != std::string::npos) {
            heard.clear();
            if (::write(master, reply.data(), reply.size()) < 0)
                return;
        }
    }
}

// One row of the table: n is the number of bytes sent, r the reply length handed to the exchange,
// and baudIndex selects from kBaudRates.
struct Case {
    rxq::ConverterKind kind;
    int baudIndex;
    int n;
    int r;
};

}  // namespace

int main()
{
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // The slave end stays open until the last case is done; otherwise closing the link between
    // cases would hang up the pty and the master's reads would fail.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    const std::string path = name;
    const Case cases[] = {
        {rxq::ConverterKind::Rs232To485, 2, 5, 12}, {rxq::ConverterKind::UsbTo485, 0, 12, 6},
        {rxq::ConverterKind::ComTo485, 1, 5, 25},   {rxq::ConverterKind::Rs232ToPlm, 2, 5, 12},
        {rxq::ConverterKind::Rs232To485, 4, 5, 40},
    };
    constexpr int kRounds = 10;

    std::printf("%-5s %-6s %-3s %-3s %-11s %-11s %s\n", "kind", "baud", "n", "r", "prescribed", "measured", "ratio");
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        // The peer sends r + 1 characters, so the first case sends 5 bytes and gets 13 back. The
        // thread holds a reference to stop, so it must be joined before this iteration ends.
        std::thread peer(answerFrames, master, std::string(static_cast<size_t>(c.r + 1), '!'), std::cref(stop));

        platform::RealClock clock;
        platform::PosixSerialPorts ports{clock};
        rxq::LinkSettings settings;
        settings.converterKind = c.kind;
        settings.baudIndex = c.baudIndex;
        rxq::LinkState state;
        rxq::LinkContext link{settings, state, clock, ports};
        link.env = [&path](std::string_view var) -> std::optional<std::string> {
            return var == "RXQ5300_COM1" ? std::optional<std::string>(path) : std::nullopt;
        };
        // Success is 1, not 0. The early return still has to stop and join the peer, because
        // destroying a joinable thread ends the program.
        if (rxq::openSerialLink(link) != 1) {
            std::fprintf(stderr, "%s\n", state.lastOpenError.c_str());
            stop = true;
            peer.join();
            return 1;
        }
        const std::vector<uint8_t> frame(static_cast<size_t>(c.n), '\r');
        // The post-reply wait is computed for the r + 1 characters that the peer really sends.
        const int prescribed = rxq::replyWaitMs(c.baudIndex, c.kind, c.n, c.r, false) +
                               rxq::postReplyWaitMs(c.baudIndex, c.kind, c.n, c.r + 1);
        int64_t total = 0;
        int failures = 0;
        for (int i = 0; i < kRounds; ++i) {
            const int64_t start = clock.nowMs();
            if (rxq::exchangeCommand(link, c.n, frame.data(), c.r) < 0)
                ++failures;
            // Failed rounds count towards the average as well, so the printed line says when there
            // were some.
            total += clock.nowMs() - start;
        }
        rxq::closeSerialLink(link);
        stop = true;
        peer.join();
        const double measured = static_cast<double>(total) / kRounds;
        std::printf("%-5d %-6d %-3d %-3d %-11d %-11.1f %.3f%s\n", static_cast<int>(c.kind), rxq::kBaudRates[c.baudIndex],
                    c.n, c.r, prescribed, measured, measured / prescribed, failures ? " (no reply in some rounds)" : "");
    }
    ::close(slave);
    ::close(master);
    return 0;
}
