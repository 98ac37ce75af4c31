#include "ctl/send_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ctl/escape_text.h"
#include "link/exchange.h"
#include "link/serial_port.h"

namespace rxq::ctl {
namespace {

struct SendArgs {
    std::string text;
    int replyLength = 40;
};

int runSend(const CtlOptions& options, const SendArgs& args)
{
    auto ctl = std::make_unique<CtlLink>();
    std::string error;
    if (!openCtlLink(options, *ctl, error)) {
        std::fprintf(stderr, "rxqctl: %s\n", error.c_str());
        return 2;
    }
    LinkContext& link = ctl->link;
    echoTest(link);
    std::printf("device: %s at %d baud, converter %s, echo %s\n", ctl->devicePath.c_str(), options.baud,
                options.converter.c_str(), link.state.echoPresent ? "present" : "none");

    std::vector<uint8_t> frame(args.text.begin(), args.text.end());
    frame.push_back('\r');
    const int offset = link.state.replyOffset;
    resetReceive(link);
    const int64_t start = link.clock.nowMs();
    const int result = exchangeCommand(link, static_cast<int>(frame.size()), frame.data(), offset + args.replyLength);
    const int64_t elapsed = link.clock.nowMs() - start;

    if (result > offset) {
        const std::span<const uint8_t> reply(link.state.rxBuffer.data() + offset, static_cast<size_t>(result - offset));
        std::printf("reply: %s\n", escapeBytes(reply).c_str());
    } else {
        std::printf("reply: (none)\n");
    }
    std::printf("result: %d\nelapsed: %lld ms\n", result, static_cast<long long>(elapsed));
    resetReceive(link);
    closeSerialLink(link);
    return result < 0 ? 1 : 0;
}

}  // namespace

void addSendCommand(CLI::App& app, CtlOptions& options)
{
    auto args = std::make_shared<SendArgs>();
    CLI::App* send = app.add_subcommand("send", "exchange one command frame with a module over a serial converter");
    addLinkOptions(*send, options);
    send->add_option("text", args->text, "the frame without its carriage return, e.g. $01M")->required();
    send->add_option("--reply-length", args->replyLength, "reply bytes expected after any echo")
        ->check(CLI::Range(0, kRxBufferSize - 1))
        ->capture_default_str();
    send->callback([&options, args] { throw CLI::RuntimeError(runSend(options, *args)); });
}

}  // namespace rxq::ctl
