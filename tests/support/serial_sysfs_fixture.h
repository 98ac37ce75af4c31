/*
 * Builds plain directories, small files and symlinks under one root, and gives the three tops of
 * that tree through roots() to code that takes a SerialRoots. The constructor lays out the
 * devices; ttys with a device behind them go through classEntry, which ties the device directory,
 * the class entry and the node together. holdOpen and lock then add traces of processes to the
 * finished tree, and the destructor removes it all.
 */
#pragma once
// A temporary tree shaped like /sys, /dev (with serial/by-id) and /proc, holding the serial
// devices of a technician's machine: an FTDI and an Arduino with by-id names, two more USB
// converters without, a PC's UART, a ttyS with no UART behind it, a board's UART and a console.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/serial_inventory.h"

namespace support {

class SerialSysfsFixture {
public:
    // adapters 1: only the FTDI at ttyUSB0; 2: also the Arduino at ttyACM0 (both named by id);
    // otherwise all of them.
    explicit SerialSysfsFixture(const std::string& root, int adapters = 0) : root_(root)
    {
        namespace fs = std::filesystem;
        // Creating a symlink that already exists throws, so leftovers of an earlier run must go
        // first. The root therefore has to be a directory of the fixture's own, and an absolute
        // path, because several links below store it in their target.
        fs::remove_all(root_);
        const std::string usb = "devices/pci0000:00/0000:00:14.0/usb1";
        usbDevice(usb + "/1-2", "0403", "6001", "FTDI", "FT232R USB UART");
        usbSerialTty(usb + "/1-2/1-2:1.0/ttyUSB0", "ttyUSB0", "ftdi_sio", "16");
        byId("usb-FTDI_FT232R_USB_UART_A10K1-if00-port0", "ttyUSB0");
        if (adapters == 1)
            return;
        usbDevice(usb + "/1-3", "2341", "0043", "Arduino (www.arduino.cc)", "Uno");
        interfaceTty(usb + "/1-3/1-3:1.0", "ttyACM0", "cdc_acm");
        byId("usb-Arduino__www.arduino.cc__Uno_7573-if00", "ttyACM0");
        if (adapters == 2)
            return;
        usbDevice(usb + "/1-4", "1a86", "7523", "", "USB Serial");
        // As text ttyUSB10 sorts before ttyUSB2, so a listing by name and one by number differ
        // here.
        usbSerialTty(usb + "/1-4/1-4:1.0/ttyUSB10", "ttyUSB10", "ch341", "");
        usbDevice(usb + "/1-5", "10c4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge Controller");
        usbSerialTty(usb + "/1-5/1-5:1.0/ttyUSB2", "ttyUSB2", "cp210x", "");
        uart("devices/pnp0/00:01", "ttyS0", "serial", "4");
        uart("devices/platform/serial8250", "ttyS1", "serial8250", "0");  // no UART: left out
        uart("devices/platform/fe201000.serial", "ttyAMA0", "uart-pl011", "3");
        // A console has a class entry but no device link and no node under dev(). The class link
        // can be made directly because the earlier classEntry calls created class/tty.
        fs::create_directories(sys() + "/devices/virtual/tty/tty0");
        fs::create_directory_symlink("../../devices/virtual/tty/tty0", sys() + "/class/tty/tty0");
    }
    ~SerialSysfsFixture() { std::filesystem::remove_all(root_); }
    // A copy would share the root, and whichever was destroyed first would delete the tree under
    // the other.
    SerialSysfsFixture(const SerialSysfsFixture&) = delete;
    SerialSysfsFixture& operator=(const SerialSysfsFixture&) = delete;

    // The constructor makes nothing under proc(); that directory appears only with the first
    // holdOpen or lock.
    platform::SerialRoots roots() const { return {sys(), dev(), proc()}; }
    std::string sys() const { return root_ + "/sys"; }
    std::string dev() const { return root_ + "/dev"; }
    std::string proc() const { return root_ + "/proc"; }

    // A process of the fixture holds the node open.
    void holdOpen(const std::string& node, int pid = 4242)
    {
        const std::string fd = proc() + "/" + std::to_string(pid) + "/fd";
        std::filesystem::create_directories(fd);
        // The descriptor is always 3, so a second node held open needs another pid, or creating
        // the link throws.
        std::filesystem::create_symlink(dev() + "/" + node, fd + "/3");
    }
    // A process of the fixture holds an flock on the node.
    void lock(const std::string& node)
    {
        // The node must exist by now, since its device and inode numbers go into the lock line. No
        // real flock is taken.
        struct stat st {};
        ::stat((dev() + "/" + node).c_str(), &st);
        std::filesystem::create_directories(proc());
        char line[128];
        // The layout of /proc/locks: major and minor in hex, the inode in decimal. They are those
        // of the file itself (st_dev), not of a device it stands for (st_rdev).
        std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE 4243 %02x:%02x:%lu 0 EOF\n", major(st.st_dev),
                      minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
        std::ofstream(proc() + "/locks", std::ios::app) << line;
    }

private:
    static void write(const std::string& file, const std::string& text)
    {
        // Empty text leaves the file out altogether, which is how a converter without a
        // manufacturer or a latency timer is made; a type of "0" is still written.
        if (!text.empty())
            std::ofstream(file) << text << "\n";
    }
    void usbDevice(const std::string& at, const char* vendor, const char* product, const char* maker,
                   const char* name)
    {
        const std::string dir = sys() + "/" + at;
        std::filesystem::create_directories(dir);
        write(dir + "/idVendor", vendor);
        write(dir + "/idProduct", product);
        write(dir + "/manufacturer", maker);
        write(dir + "/product", name);
    }
    void driver(const std::string& deviceDir, const std::string& name)
    {
        // The driver's name is carried by the last part of the link's target.
        const std::string drivers = sys() + "/bus/any/drivers/" + name;
        std::filesystem::create_directories(drivers);
        std::filesystem::create_directory_symlink(drivers, deviceDir + "/driver");
    }
    // The class entry of a tty whose device directory is `at`.
    void classEntry(const std::string& at, const std::string& name, const std::string& type)
    {
        namespace fs = std::filesystem;
        const std::string ttyDir = sys() + "/" + at + "/tty/" + name;
        fs::create_directories(ttyDir);
        // Three levels up from <at>/tty/<name> is the parent of `at`, so its last part is added
        // again: for .../1-3:1.0 the link reads ../../../1-3:1.0.
        fs::create_directory_symlink("../../../" + fs::path(at).filename().string(), ttyDir + "/device");
        write(ttyDir + "/type", type);
        fs::create_directories(sys() + "/class/tty");
        fs::create_directory_symlink(ttyDir, sys() + "/class/tty/" + name);
        fs::create_directories(dev());
        // The node is a regular file of one zero byte, enough for stat and for links to resolve,
        // but no terminal.
        std::ofstream(dev() + "/" + name).put('\0');
    }
    // Here `at` is a directory of the port's own below the USB interface, so the idVendor file
    // lies two levels up; with interfaceTty `at` is the interface itself and it lies one level up.
    void usbSerialTty(const std::string& at, const std::string& name, const std::string& driverName,
                      const std::string& latency)
    {
        std::filesystem::create_directories(sys() + "/" + at);
        driver(sys() + "/" + at, driverName);
        write(sys() + "/" + at + "/latency_timer", latency);
        classEntry(at, name, "");
    }
    void interfaceTty(const std::string& at, const std::string& name, const std::string& driverName)
    {
        std::filesystem::create_directories(sys() + "/" + at);
        driver(sys() + "/" + at, driverName);
        classEntry(at, name, "");
    }
    void uart(const std::string& at, const std::string& name, const std::string& driverName, const std::string& type)
    {
        std::filesystem::create_directories(sys() + "/" + at);
        driver(sys() + "/" + at, driverName);
        classEntry(at, name, type);
    }
    void byId(const std::string& link, const std::string& node)
    {
        std::filesystem::create_directories(dev() + "/serial/by-id");
        std::filesystem::create_symlink("../../" + node, dev() + "/serial/by-id/" + link);
    }

    std::string root_;
};

}  // namespace support
