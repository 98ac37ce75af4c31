/*
 * Builds the hardware database key from a USB vendor and product id and asks libudev for the names
 * stored under it. An id that is not four hex digits ends the lookup before libudev is touched,
 * and a library object that cannot be made leaves both names empty with no error reported.
 */
#include "platform/usb_names.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform {

std::string usbModalias(std::string_view vendor, std::string_view product)
{
    const auto hex4 = [](std::string_view id) {
        return id.size() == 4 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
    };
    if (!hex4(vendor) || !hex4(product))
        return {};
    std::string alias = "usb:v";
    for (const unsigned char c : vendor)
        alias += static_cast<char>(std::toupper(c));
    alias += 'p';
    for (const unsigned char c : product)
        alias += static_cast<char>(std::toupper(c));
    return alias;
}

UsbNames hardwareDatabaseNames(std::string_view vendor, std::string_view product)
{
    UsbNames names;
    const std::string modalias = usbModalias(vendor, product);
    if (modalias.empty())
        return names;
    const std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
    if (!context)
        return names;
    // Declared after the context, so it is released before it.
    const std::unique_ptr<udev_hwdb, decltype(&udev_hwdb_unref)> hwdb(udev_hwdb_new(context.get()), udev_hwdb_unref);
    if (!hwdb)
        return names;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_hwdb_get_properties_list_entry(hwdb.get(), modalias.c_str(), 0))
    {
        const std::string_view name = udev_list_entry_get_name(entry);
        const char* value = udev_list_entry_get_value(entry);
        if (!value)
            continue;
        // The strings behind the entries belong to the database object, so they are copied into
        // names while it is still held.
        if (name == "ID_VENDOR_FROM_DATABASE")
            names.maker = value;
        else if (name == "ID_MODEL_FROM_DATABASE")
            names.product = value;
    }
    return names;
}

}  // namespace platform
