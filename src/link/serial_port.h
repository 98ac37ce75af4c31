#pragma once
// The serial port procedures of the device link, over platform::SerialDevice. RS-485 direction:
// RTS is raised just before each write and dropped when the write has drained; DTR stays on.
#include <cstdint>
#include <memory>
#include <string>

#include "link/link_state.h"
#include "platform/serial_device.h"

namespace rxq {

inline constexpr int kComPortMin = 1;
inline constexpr int kComPortMax = 8;

// Opens COM<portNumber> (mapped to a device path through the environment lookup of the context)
// with RTS off and DTR on, purged. Null on failure, with the reason in state.lastOpenError.
std::unique_ptr<platform::SerialDevice> openSerialPort(LinkContext& link, int portNumber);

// Raw 8N1 at baud. 1 on success; 0 on failure, after which the port is closed (handle reset).
int configureSerialPort(std::unique_ptr<platform::SerialDevice>& handle, int baud);

// Purges and closes the port (handle reset). Returns 1.
int closeSerialPort(std::unique_ptr<platform::SerialDevice>& handle);

// RTS off, DTR on, both queues dropped. Without effect on a null handle.
void purgeSerialPort(platform::SerialDevice* handle);

// on: 0 clears the line, 1 sets it; other values do nothing. RTS stays the driver's while the
// device is in the kernel's RS-485 mode.
void setRts(platform::SerialDevice* handle, int on);
void setDtr(platform::SerialDevice* handle, int on);

// Reads up to n bytes (total timeout 3n + 10 ms). The count read, or -1 (also on a null handle);
// reads and writes pass platform::kSerialDeviceGone through when the device has gone.
int readSerial(platform::SerialDevice* handle, uint8_t* buffer, int n);

// The write variant osKind selects; both purge first and raise RTS for the write only.
int writeSerialOverlapped(platform::SerialDevice* handle, const uint8_t* data, int n);
int writeSerialPlain(platform::SerialDevice* handle, const uint8_t* data, int n);
int writeFrame(LinkState& state, platform::SerialDevice* handle, const uint8_t* data, int n);

// Sets osKind to one of the two Windows families; on Linux neither is found and it stays unchanged.
void detectOsKind(LinkState& state);

// Opens and configures comPort at kBaudRates[baudIndex] (in the kernel's RS-485 mode when
// state.kernelRs485 asks: a device that refuses it fails the open), marks the link open and
// refreshes the window. 1 on success; 0 on failure with state.lastOpenError set for the operator.
int openSerialLink(LinkContext& link);

// Marks the link closed and releases the port (if any), then refreshes menu and title. Returns 1.
int closeSerialLink(LinkContext& link);

}  // namespace rxq
