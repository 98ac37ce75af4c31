#pragma once
// The rxqctl subcommands that change a module: `config`, `mode` and `reset`, and what they share.
#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "link/commands.h"
#include "modules/module_replies.h"
#include "modules/module_table.h"

namespace rxq::ctl {

// `rxqctl config AA [--address NN] [--baud RATE]`: the module configuration command, then the new
// address and rate and what the link must do next.
void addConfigCommand(CLI::App& app, CtlOptions& options);
// `rxqctl mode AA storage|search`: the work mode switch, its countdown, and the mode read back.
void addModeCommand(CLI::App& app, CtlOptions& options);
// `rxqctl reset AA`: the reset, its countdown, and a probe whether the module is back.
void addResetCommand(CLI::App& app, CtlOptions& options);

// The positional module address of these subcommands.
void addAddressArgument(CLI::App& command, std::string& address);

// Opens the bus and reads the module at `address` into slot 0 of `table`. 0, or the exit code
// after one line on stderr.
int openAndReadModule(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus,
                      ModuleTable& table);

// How often a parameter read is made at most before the module counts as not answering it.
inline constexpr int kParamReads = 3;

// A parameter read as checked: the reply's bytes once `agreeing` replies in form were the same.
struct CheckedReply {
    std::optional<std::vector<uint8_t>> bytes;
    int answered = 0;   // exchanges that brought a reply, in form or not
    int outOfForm = 0;  // of them, the replies whose form was wrong
    bool linkLost = false;
};
// `received` counts the reply's own characters, after any echo.
using ReplyCheck = std::function<bool(const ReplyView& reply, int received)>;
// Exchanges the five-byte `frame` (a `which` read of `units` sensors or units) up to kParamReads
// times, until `agreeing` replies in `form` (1, or 2 where a flipped bit must never decide) are the
// same bytes.
CheckedReply checkedReply(LinkContext& link, const CommandFrame& frame, Command which, const ReplyCheck& form,
                          int agreeing, int units = 0);

// The numbering of the first `channels` channels of `module`, read as the search reads it but each
// reply taken only in form (">", the address, 0x00, the channel's count, as many numbers, CR; or
// the module's refusal, which leaves the channel as it was): a cut reply or another module's is
// never taken for the numbers. `failedChannel`: the channel no reply in form came for, or -1.
struct CheckedNumbering {
    int failedChannel = -1;
    bool answered = false;  // the failed channel's reads brought replies, out of form
    long outOfForm = 0;
    bool linkLost = false;
};
CheckedNumbering checkedNumbering(LinkContext& link, ModuleRecord& module, int channels);

// The module's type, baud and format codes ($AA2) as two reads in form agree on them, at most
// three reads: a flipped bit in one reply must never be written back to the module. nullopt when
// no two agree; `linkLost` is set when the link went meanwhile.
std::optional<TypeCodes> agreedTypeCodes(LinkContext& link, uint8_t address, bool& linkLost);

// The module read back at its new address and rate after a configuration command: nullopt when it
// agrees with what was asked, else the line that says what is wrong. The link follows a new rate
// (closed and opened again at it); the caller makes sure it can.
std::optional<std::string> readConfigBack(CtlBus& bus, int newAddress, int newBaudIndex, const TypeCodes& asked,
                                          bool& linkLost);

// Waits `seconds` on the link's clock, one progress line on stderr rewritten each second.
void countDown(CtlBus& bus, const char* what, int seconds);

// The exit code of a failed change: 3 when the link was lost, 1 otherwise.
int failureExit(int result);

}  // namespace rxq::ctl
