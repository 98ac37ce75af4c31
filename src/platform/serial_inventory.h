#pragma once
// The serial devices present, as sysfs and /dev/serial/by-id describe them: for `rxqctl ports`,
// the communication dialog's device list and the choice of the one adapter present. The roots
// (sysfs, /dev, /proc) are arguments, so tests point them at a fixture tree.
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_names.h"

namespace platform {

struct SerialRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
};

struct SerialPortInfo {
    std::string byId;      // the stable /dev/serial/by-id name; empty when there is none
    std::string device;    // the kernel's node: /dev/ttyUSB0
    std::string driver;    // ftdi_sio, cp210x, ch341, cdc_acm, serial8250, ...
    std::string maker;     // the USB adapter's manufacturer string (else the hardware database's
    std::string product;   // name); empty for a board's UART
    std::string usbId;     // "0403:6001"; empty when not on USB
    std::optional<int> latencyTimerMs;  // the USB latency timer, where the driver has one
    bool busy = false;     // another program holds it open or locked
    // The name to open and show: the by-id name where there is one.
    const std::string& name() const { return byId.empty() ? device : byId; }
};

// by-id names first (in name order), then ttyUSB*, ttyACM*, ttyS* with a real UART behind them,
// ttyAMA*, each kind in number order. A USB adapter without maker or product strings is named from
// `names` (the hardware database unless a test gives another).
std::vector<SerialPortInfo> listSerialPorts(const SerialRoots& roots = {},
                                            const UsbNameLookup& names = hardwareDatabaseNames);

// Whether some process holds the node open (as far as /proc lets this process see) or locked.
bool serialDeviceBusy(const std::string& device, const SerialRoots& roots = {});

// The entry that opens `path` (a by-id name, a kernel node or another link to one), if present.
const SerialPortInfo* findSerialPort(const std::vector<SerialPortInfo>& ports, const std::string& path);

}  // namespace platform
