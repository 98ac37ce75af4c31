// rxqsim: a simulated RS-485 bus of data-acquisition modules behind a pty, a TCP gateway and the
// gateway's UDP discovery responder.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <stdexcept>

#include "core/scenario.h"
#include "rxq_version.h"
#include "server.h"

// Parses the options, lays them over the scenario file, builds the simulation and hands it to the
// server's loop. The exit status is 2 when no service was asked for, 1 when an exception ends the
// set-up or the run, the parser's own code for a bad command line, and otherwise what run()
// returns.
int main(int argc, char** argv)
{
    CLI::App app{"rxqsim: simulated RXQ modules, converters and gateways.\n"
                 "Serves one scenario's bus over a pty, a TCP gateway and the gateway's UDP responder; any of them\n"
                 "may run at once. On start it prints one line per service (\"pty DEVICE\", \"link PATH\",\n"
                 "\"tcp ADDR:PORT\", \"udp ADDR:PORT\", \"control PATH\") and then \"ready\". Stops on SIGTERM or SIGINT."};
    app.set_version_flag("--version", "rxqsim " RXQ_VERSION);
    simapp::Options options;
    // Bound to locals first: an option given without a value and one not given can both leave
    // these empty, and only the counts taken after parsing tell them apart.
    std::vector<std::string> tcp;
    std::string udp;
    uint64_t seed = 0;
    app.add_option("-s,--scenario", options.scenario, "Scenario file (JSON, see sim/README.md), e.g. sim/scenarios/demo.json")
        ->required();
    app.add_option("--pty", options.ptyLink,
                   "Create a pty and put a symbolic link to it at this path (e.g. /tmp/rxq-com1); the baud rate the "
                   "program sets on it is the bus rate, frames at another rate are noise to the modules");
    // Each --tcp takes at most one value, and TakeAll gathers those of repeated ones: --tcp A:1
    // --tcp B:2 gives two addresses.
    auto* tcpOption = app.add_option("--tcp", tcp,
                                     "Serve the gateway's TCP side on ADDR:PORT (port 0 picks a free one); "
                                     "--tcp alone serves 127.0.0.1:10001; may be given more than once, all "
                                     "addresses reaching the same gateway")
                          ->expected(0, 1)
                          ->allow_extra_args(false)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    auto* udpOption = app.add_option("--udp", udp,
                                     "Answer the gateway's UDP discovery on ADDR[:PORT], default port 30718 (--udp "
                                     "alone: 127.0.0.1); binds to the given local address only, and also hears the "
                                     "directed broadcasts of that address's subnet")
                          ->expected(0, 1);
    int segments = 0;
    auto* segmentsOption = app.add_option("--tcp-segments", segments,
                                          "Split every TCP reply into this many segments, 5 ms apart (overrides the "
                                          "scenario's gateway.replySegments)")
                               ->check(CLI::Range(1, 64));
    app.add_option("--log", options.logFile, "Append every frame heard and reply sent to this file as JSON lines");
    auto* seedOption = app.add_option("--seed", seed, "Seed of the fault generator (overrides the scenario's seed)");
    app.add_option("--control-socket", options.controlSocket,
                   "Accept control lines (temp, hum, unplug, plug, silence, wake, inputs, refuse, quit) on this Unix socket");
    app.add_flag("--stdin-control", options.stdinControl,
                 "Read control lines from standard input and stop at its end (off by default, so a background run "
                 "with no input keeps going)");
    int reactionMs = 0;
    auto* reactionOption = app.add_option("--reaction", reactionMs,
                                          "The modules' reaction time in ms, from a frame's last byte to the first byte "
                                          "of the reply (default 3)")
                               ->check(CLI::Range(0, 1000))
                               ->option_text("MS");
    app.add_option("--usb-latency", options.usbLatencyMs,
                   "The pty's converter hands the bytes it received to the program in chunks, at most every MS ms, "
                   "as a USB serial converter's latency timer does (16 is a common default; 0: at once)")
        ->check(CLI::Range(0, 255))
        ->option_text("MS");
    try {
        // Throws for --help and --version as well as for errors; exit() prints the fitting text
        // and gives 0 for those two.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (tcpOption->count())
        options.tcp = tcp.empty() ? std::vector<std::string>{""} : tcp;
    // Setting the optional, even to an empty string, is what turns the UDP responder on.
    if (udpOption->count())
        options.udp = udp;
    // A control socket or stdin control alone is not enough, as neither carries bus traffic.
    if (!tcpOption->count() && !udpOption->count() && options.ptyLink.empty()) {
        std::fprintf(stderr, "rxqsim: nothing to serve: give --pty, --tcp or --udp (see --help)\n");
        return 2;
    }
    try {
        sim::Scenario scenario = sim::loadScenarioFile(options.scenario);
        // Overrides must go in before the scenario is moved into the simulation. They depend on
        // the option being given, not on its value, so --seed 0 replaces the scenario's seed too.
        if (seedOption->count())
            scenario.seed = seed;
        if (segmentsOption->count())
            scenario.gatewaySettings.replySegments = segments;
        sim::Simulation simulation(std::move(scenario));
        // 0 is a valid reaction time, so the count decides here as well; without the option the
        // bus keeps the value it has.
        if (reactionOption->count())
            simulation.bus().processingMs = reactionMs;
        // The server holds a reference to the simulation, so the simulation is declared first and
        // destroyed last.
        simapp::Server server(simulation, options);
        return server.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rxqsim: %s\n", e.what());
        return 1;
    }
}
