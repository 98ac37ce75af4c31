#include "link/serial_port.h"

#include "link/port_map.h"
#include "link/traffic_log.h"
#include "platform/com_port_names.h"

namespace rxq {

namespace {

// A failed write is -1, unless the device has gone, which the exchange reports as a lost link.
int writeFailure(int written)
{
    return written == platform::kSerialDeviceGone ? written : -1;
}

}  // namespace

std::unique_ptr<platform::SerialDevice> openSerialPort(LinkContext& link, int portNumber)
{
    detectOsKind(link.state);
    const std::string path = serialDevicePath(link, portNumber);
    platform::SerialOpenResult opened = link.ports.open(path);
    link.state.lastOpenPath = path;
    link.state.lastOpenErrorKind = opened.error;
    if (!opened.device) {
        link.state.lastOpenError = opened.message.empty() ? path + ": cannot be opened" : opened.message;
        return nullptr;
    }
    setRts(opened.device.get(), 0);
    setDtr(opened.device.get(), 1);
    opened.device->purge();
    return std::move(opened.device);
}

int configureSerialPort(std::unique_ptr<platform::SerialDevice>& handle, int baud)
{
    if (!handle)
        return 0;
    if (!handle->configure(baud)) {
        // Resets the caller's own pointer, so after a 0 nobody holds a half-configured port;
        // openSerialLink relies on this and only adds the message.
        handle.reset();
        return 0;
    }
    return 1;
}

int closeSerialPort(std::unique_ptr<platform::SerialDevice>& handle)
{
    purgeSerialPort(handle.get());
    handle.reset();
    return 1;
}

void purgeSerialPort(platform::SerialDevice* handle)
{
    if (!handle)
        return;
    // Leaves the lines in the idle state as well as emptying the queues, which is why the failure
    // paths of the writes need no separate step to drop RTS.
    setRts(handle, 0);
    setDtr(handle, 1);
    handle->purge();
}

void setRts(platform::SerialDevice* handle, int on)
{
    // In the kernel's RS-485 mode the driver owns RTS.
    if (handle && (on == 0 || on == 1) && !handle->kernelRs485())
        handle->setRts(on == 1);
}

void setDtr(platform::SerialDevice* handle, int on)
{
    if (handle && (on == 0 || on == 1))
        handle->setDtr(on == 1);
}

int readSerial(platform::SerialDevice* handle, uint8_t* buffer, int n)
{
    if (!handle || !buffer || n < 0)
        return -1;
    return handle->read(buffer, n);
}

int writeSerialOverlapped(platform::SerialDevice* handle, const uint8_t* data, int n)
{
    if (!handle)
        return -1;
    // Must come before RTS is raised: the purge itself clears RTS, so in the other order the write
    // would run with the direction line down.
    purgeSerialPort(handle);
    setRts(handle, 1);
    const int written = handle->write(data, n);
    if (written < 0) {
        purgeSerialPort(handle);
        return writeFailure(written);
    }
    setRts(handle, 0);
    return written;
}

int writeSerialPlain(platform::SerialDevice* handle, const uint8_t* data, int n)
{
    if (!handle)
        return -1;
    purgeSerialPort(handle);
    setRts(handle, 1);
    const int written = handle->write(data, n);
    // Dropped before the result is examined, so success and failure both release the line; the
    // purge on failure then clears it once more.
    setRts(handle, 0);
    if (written < 0) {
        purgeSerialPort(handle);
        return writeFailure(written);
    }
    return written;
}

int writeFrame(LinkState& state, platform::SerialDevice* handle, const uint8_t* data, int n)
{
    return state.osKind == kOsNt ? writeSerialOverlapped(handle, data, n) : writeSerialPlain(handle, data, n);
}

void detectOsKind(LinkState&)
{
    // Neither Windows family exists here: osKind keeps its value and the plain write runs.
}

int openSerialLink(LinkContext& link)
{
    LinkState& state = link.state;
    state.lastOpenError.clear();
    state.lastOpenErrorKind = platform::SerialOpenError::None;
    state.lastOpenPath.clear();
    const int port = link.settings.comPort;
    const int baudIndex = link.settings.baudIndex;
    if (port < kComPortMin || port > kComPortMax || baudIndex < 0 || baudIndex >= static_cast<int>(kBaudRates.size())) {
        state.lastOpenError = "COM" + std::to_string(port) + ": no such port or baud rate";
        return 0;
    }
    state.serialHandle = openSerialPort(link, port);
    if (!state.serialHandle)
        return 0;
    const int baud = kBaudRates[static_cast<size_t>(baudIndex)];
    if (!configureSerialPort(state.serialHandle, baud)) {
        state.lastOpenError = "COM" + std::to_string(port) + ": cannot be set to " + std::to_string(baud) + " baud";
        return 0;
    }
    if (state.kernelRs485) {
        if (std::string refused = state.serialHandle->setKernelRs485(true); !refused.empty()) {
            state.lastOpenError = refused;
            state.lastOpenErrorKind = platform::SerialOpenError::Other;
            closeSerialPort(state.serialHandle);
            return 0;
        }
    }
    logSerialOpened(link);
    state.linkOpen = true;
    purgeSerialPort(state.serialHandle.get());
    state.rxBuffer.fill(state.rxFillByte);
    if (link.hooks.updateTitle)
        link.hooks.updateTitle();
    if (link.hooks.updateMenus)
        link.hooks.updateMenus();
    return 1;
}

int closeSerialLink(LinkContext& link)
{
    LinkState& state = link.state;
    state.linkOpen = false;
    // Runs ahead of the null check because purgeSerialPort accepts a null handle; closing a link
    // that was never opened still resets the buffer and refreshes the window.
    purgeSerialPort(state.serialHandle.get());
    state.rxBuffer.fill(state.rxFillByte);
    if (state.serialHandle)
        closeSerialPort(state.serialHandle);
    if (link.hooks.updateMenus)
        link.hooks.updateMenus();
    if (link.hooks.updateTitle)
        link.hooks.updateTitle();
    return 1;
}

}  // namespace rxq
