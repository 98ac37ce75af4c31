#pragma once
// Maker and product names of a USB device by its vendor and product id, from the system's hardware
// database (udev's hwdb, through libudev): for adapters whose own descriptors carry no names, as
// many CH340s do. Empty names when the database is not installed or does not know the device.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct UsbNames {
    std::string maker;
    std::string product;
};

// vendor and product: four hex digits each, as sysfs gives them ("1a86", "7523").
using UsbNameLookup = std::function<UsbNames(std::string_view vendor, std::string_view product)>;

// "usb:v1A86p7523", the key the database knows a device by; empty unless both ids are 4 hex digits.
std::string usbModalias(std::string_view vendor, std::string_view product);

UsbNames hardwareDatabaseNames(std::string_view vendor, std::string_view product);

}  // namespace platform
