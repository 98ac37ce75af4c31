#pragma once
// How the serial ports are reached, remembered in "rxqports.cfg" beside "rxqcfg.cfg" (whose 12
// bytes stay as they are): the device each COM number is mapped to and whether the kernel's RS-485
// mode is asked for. Lines "COM3 /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1-if00-port0" and
// "rs485 on"; lines the program does not know are ignored.
#include <optional>
#include <string>
#include <string_view>

#include "link/link_state.h"

namespace rxq {

inline constexpr const char* kPortMapFileName = "rxqports.cfg";

struct PortMap {
    std::array<std::string, 8> devices{};
    bool kernelRs485 = false;
};

// The file's text to the map; nullopt when it is not ours (too long, a device that is no absolute
// path of printable characters).
std::optional<PortMap> parsePortMap(std::string_view text);
std::string formatPortMap(const PortMap& map);

std::string portMapPath(const LinkState& state);
// Sets state.mappedDevices and state.kernelRs485 from the file; a missing or foreign file leaves
// no mapping and the mode off.
void loadPortMap(LinkState& state);
// Replaces the file whole through a temporary one. false when it could not be written.
bool savePortMap(const LinkState& state);

// The device COM<port> opens: RXQ5300_COM<port> when set, else the mapped device, else
// /dev/ttyUSB<port-1> for the USB converter kind and /dev/ttyS<port-1> otherwise.
std::string serialDevicePath(const LinkContext& link, int port);

}  // namespace rxq
