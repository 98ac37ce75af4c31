#pragma once
// How `rxqctl ids` and `rxqctl values` show a module read: the ID and value lines, or their JSON.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ctl/bus_link.h"
#include "readout/unit_readout.h"

namespace rxq::ctl {

// Opens the bus and reads the module's parameters into `r` (which reads through `bus`); an exit
// code (0 ok) with the stderr line printed.
int openReadout(const CtlOptions& options, const std::string& gateway, int address, CtlBus& bus, UnitReadout& r);

nlohmann::json idsJson(const UnitReadout& r);
nlohmann::json valuesJson(const UnitReadout& r, const ValueListing& values,
                          const std::vector<std::string>* doubts = nullptr);
// The value lines and notes, or the JSON document, on standard output. An implausible value
// (`doubts`: the reason per unit, else implausibleValue) is marked after its line and in the JSON's
// "implausible".
void printValues(const UnitReadout& r, const ValueListing& values, bool json,
                 const std::vector<std::string>* doubts = nullptr);

}  // namespace rxq::ctl
