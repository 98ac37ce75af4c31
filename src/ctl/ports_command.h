#pragma once
// `rxqctl ports`: the serial devices present, and the rule that picks one when no link option
// names a device.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/serial_inventory.h"

namespace rxq::ctl {

void addPortsCommand(CLI::App& app);

// The table under its header row: name, kernel node, driver, maker, product, USB latency timer,
// busy. One line each, columns padded.
std::string portsTable(const std::vector<platform::SerialPortInfo>& ports);
nlohmann::json portsJson(const std::vector<platform::SerialPortInfo>& ports);

// With no --port or --device (nor RXQ5300_COM1): the one serial device present, by its by-id name
// where it has one; empty, with the operator's line in error, when there is none or more than one.
// wouldOpen is the device COM1 maps to.
std::string onlySerialDevice(const std::vector<platform::SerialPortInfo>& ports, const std::string& wouldOpen,
                             std::string& error);

}  // namespace rxq::ctl
