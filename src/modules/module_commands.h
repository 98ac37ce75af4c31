#pragma once
// The exchanges that change a module: its configuration (address and baud rate), its port work
// mode and its reset. Each reads the reply at the right offset and puts the offset back.
#include <cstdint>

#include "link/link_state.h"
#include "modules/module_table.h"

namespace rxq {

// Results of sendModuleConfig and resetModule; kLinkLost (link/exchange.h) when the link failed.
inline constexpr int kModuleAccepted = 0;
inline constexpr int kModuleRefused = -2;     // an answer, but not the one that confirms
inline constexpr int kModuleNoAnswer = -3;

// %AANNTTCCFF: 0 when the module answered "!AA" and CR (AA its address before or after the
// change), -3 without an answer, -4 for another answer.
inline constexpr int kConfigWrongAnswer = -4;
inline constexpr int kConfigReplyLength = 4;
int sendModuleConfig(LinkContext& link, const ModuleRecord& module, uint8_t newAddress, int newBaudIndex);

// $AAW (storage mode) and $AAN (search mode): 0 when the answer begins '!', 1 when the exchange
// failed, 2 for any other answer.
inline constexpr int kModeNoAnswer = 1;
inline constexpr int kModeWrongAnswer = 2;
int setStorageMode(LinkContext& link, uint8_t address);
int setSearchMode(LinkContext& link, uint8_t address);

// &AA9: 0 when the module confirmed, -2 for a wrong answer, -3 when fewer than 4 bytes came back.
int resetModule(LinkContext& link, uint8_t address);

}  // namespace rxq
