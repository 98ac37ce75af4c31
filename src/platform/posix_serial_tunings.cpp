// The tunings of an open POSIX serial device: low latency set at open, the kernel's RS-485 mode
// on request, and the port written back as it was found at close (and at a fatal signal).
#include "platform/posix_serial.h"

namespace platform {

void PosixSerialDevice::openTunings(const std::string& sysRoot)
{
    found_ = readPortState(fd_, latencyTimerPath(path_, sysRoot), ioctl_);
    latency_ = applyLowLatency(fd_, found_, ioctl_);
    signalSlot_ = rememberForSignal(fd_, found_);
}

void PosixSerialDevice::closeTunings()
{
    forgetForSignal(signalSlot_);
    restorePortState(fd_, found_, ioctl_);
}

std::string PosixSerialDevice::setKernelRs485(bool on)
{
    std::string refused = platform::setKernelRs485(fd_, on, found_, ioctl_, path_);
    if (refused.empty())
        kernelRs485_ = on;
    forgetForSignal(signalSlot_);
    signalSlot_ = rememberForSignal(fd_, found_);
    return refused;
}

std::string PosixSerialDevice::latencyNote() const
{
    return latencyText(latency_, found_);
}

}  // namespace platform
