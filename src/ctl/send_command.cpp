/*
 * Sends one frame typed by the operator and reports what came back. runSend opens the bus, clears
 * the receive state, times a single exchange and cuts the echo off the answer. The same facts go
 * into a JSON document as they arise, which is printed at the end with --json; otherwise they are
 * printed as lines along the way. The exit code comes from the exchange result.
 */
#include "ctl/send_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "ctl/escape_text.h"
#include "ctl/exit_codes.h"
#include "ctl/json_style.h"
#include "link/exchange.h"

namespace rxq::ctl {
namespace {

struct SendArgs {
    std::string text;
    std::string gateway;
    int replyLength = 40;
    bool json = false;
};

int runSend(const CtlOptions& options, const SendArgs& args)
{
    CtlBus bus;
    std::string error;
    if (!openCtlBus(options, args.gateway, bus, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return kExitOpenFailed;
    }
    LinkContext& link = bus.link();
    nlohmann::json doc{{"link", bus.description}, {"baud", options.baud}};
    // The converter and the echo belong to a serial link, so the document leaves both keys out for
    // a gateway.
    if (!bus.throughGateway) {
        doc["converter"] = options.converter;
        doc["echo"] = link.state.echoPresent;
    }
    // With --json all of it comes at the end, one document.
    if (!args.json && bus.throughGateway)
        std::printf("link: %s at %d baud\n", bus.description.c_str(), options.baud);
    else if (!args.json)
        std::printf("device: %s at %d baud, converter %s, echo %s\n", bus.description.c_str(), options.baud,
                    options.converter.c_str(), link.state.echoPresent ? "present" : "none");

    std::vector<uint8_t> frame(args.text.begin(), args.text.end());
    // The operator types the frame without its end: $01M goes out as five bytes, the last a
    // carriage return.
    frame.push_back('\r');
    // The reply starts this many bytes into the receive buffer, behind any echo. The exchange is
    // therefore asked for both parts: an offset of 5 and a reply length of 40 make 45 bytes.
    const int offset = link.state.replyOffset;
    // Bytes left from opening the link would otherwise be able to pass for the start of the reply.
    resetReceive(link);
    const int64_t start = link.clock.nowMs();
    const int result = exchangeCommand(link, static_cast<int>(frame.size()), frame.data(), offset + args.replyLength);
    const int64_t elapsed = link.clock.nowMs() - start;

    doc["command"] = escapeBytes(std::span<const uint8_t>(frame.data(), frame.size() - 1));
    // Set before the result is known, so a document without a reply still has both keys, one null
    // and one an empty array.
    doc["reply"] = nullptr;
    doc["replyBytes"] = nlohmann::json::array();
    // A result above the offset is a count of bytes received. With offset 5, a result of 15 leaves
    // a reply of 10 bytes, while a result of 5 is echo alone and counts as no reply. Negative
    // results fail the test too.
    if (result > offset) {
        // The span looks into the receive buffer without copying it, so the second resetReceive
        // has to wait until the reply has been printed or stored.
        const std::span<const uint8_t> reply(link.state.rxBuffer.data() + offset, static_cast<size_t>(result - offset));
        doc["reply"] = escapeBytes(reply);
        for (uint8_t b : reply)
            doc["replyBytes"].push_back(b);
        if (!args.json)
            std::printf("reply: %s\n", escapeBytes(reply).c_str());
    } else if (!args.json) {
        std::printf("reply: (none)\n");
    }
    doc["result"] = result;
    doc["elapsedMs"] = elapsed;
    if (args.json)
        printJson(doc);
    else
        std::printf("result: %d\nelapsed: %lld ms\n", result, static_cast<long long>(elapsed));
    resetReceive(link);
    closeCtlBus(bus);
    const ExitCode code = exitForResult(result);
    // The error line goes to standard error after the normal output, so a JSON document on
    // standard output stays whole even for a failed exchange.
    if (code == kExitLinkLost)
        std::fprintf(stderr, "rxqctl: %s\n", linkLostLine(bus).c_str());
    else if (code != kExitOk)
        std::fprintf(stderr, "rxqctl: no answer from the %s; check them\n", busTried(options, bus).c_str());
    return code;
}

}  // namespace

void addSendCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<SendArgs>();
    CLI::App* send = app.add_subcommand("send", "exchange one command frame with a module");
    addBusOptions(*send, options, args->gateway);
    send->add_option("text", args->text, "the frame without its carriage return, e.g. $01M")
        ->required()
        ->check(nonEmptyValue());
    // The upper limit keeps the requested reply below the size of the receive buffer. Zero is
    // allowed and asks for nothing beyond the echo.
    send->add_option("--reply-length", args->replyLength, "reply bytes expected after any echo")
        ->check(CLI::Range(0, kRxBufferSize - 1))
        ->capture_default_str();
    send->add_flag("--json", args->json, "machine-readable output");
    // The exit code leaves through CLI11's RuntimeError, zero included. The lambda holds args
    // alive until then.
    send->callback([&options, args] { throw CLI::RuntimeError(runSend(options, *args)); });
}

}  // namespace rxq::ctl
