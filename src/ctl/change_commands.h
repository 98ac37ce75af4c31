#pragma once
// The rxqctl subcommands that change a module: `config`, `mode` and `reset`, and what they share.
#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "readout/checked_reads.h"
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
