#pragma once
// The two records of the device link: the settings that survive a restart and the run-time state
// of the open link. One of each lives in the App; the link procedures receive them through a
// LinkContext.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com_port_names.h"
#include "platform/serial_device.h"

namespace platform {
class Clock;
class SerialDevice;
class SerialPorts;
class TcpSocket;
class TcpNet;
}  // namespace platform

namespace rxq {

class TrafficLog;

inline constexpr std::array<int, 5> kBaudRates{2400, 4800, 9600, 19200, 38400};
inline constexpr int kRxBufferSize = 4200;
inline constexpr int kDefaultComPort = 1;
inline constexpr int kDefaultBaudIndex = 2;
inline constexpr uint16_t kDefaultGatewayPort = 10001;

enum class ConverterKind : int {
    Rs232To485 = 0,
    UsbTo485 = 1,
    ComTo485 = 2,
    Rs232ToPlm = 3,
    NetTo485 = 4,
};

inline constexpr int kOsWin9x = 98;
inline constexpr int kOsNt = 40;

using Ipv4 = std::array<uint8_t, 4>;  // network byte order: [0] is the first octet of the dotted form

struct LinkSettings {
    int comPort = kDefaultComPort;        // 1..8, opened as "COM%d"
    int baudIndex = kDefaultBaudIndex;    // 0..4 into kBaudRates
    ConverterKind converterKind = ConverterKind::Rs232To485;
    Ipv4 gatewayAddress{192, 168, 0, 7};  // a fixed private address until a connect succeeds
    uint16_t gatewayPort = kDefaultGatewayPort;
    uint8_t gatewayBaudIndex = kDefaultBaudIndex;  // 5 or more: out of range
};

// What a caller knows of a reply's length beyond its frame, for the end rule of one exchange.
struct ReplyLayout {
    int countsLength = 0;    // $AA6: the whole reply in the module's layout; 0 while not known
    bool countsRaw = false;  // raw count bytes (any byte, 0x0D too): it ends at its length only
    bool inputByte = false;  // #AA0 on a 6183: ">", AA, the input byte, perhaps one character, CR
};

struct LinkState {
    LinkState();
    ~LinkState();
    LinkState(const LinkState&) = delete;
    LinkState& operator=(const LinkState&) = delete;

    bool linkOpen = false;
    std::unique_ptr<platform::SerialDevice> serialHandle;  // null: no port open
    std::unique_ptr<platform::TcpSocket> gatewaySocket;    // null: no connection
    std::array<uint8_t, kRxBufferSize> rxBuffer{};
    uint8_t rxFillByte = 0;
    int replyOffset = 0;
    bool echoPresent = false;
    bool searchActive = false;
    bool netDataReady = false;
    // An exchange stops waiting once its reply is complete (the end rule), instead of waiting out
    // every prescribed wait for a byte that never comes. The prescribed waits remain the limit.
    bool replyEndRule = false;
    // The pauses between exchanges that nothing on the bus asks for (before a value read, after a
    // numbering read) are skipped: rxqctl under the end rule. The window keeps them.
    bool skipIdlePauses = false;
    // The kernel's RS-485 mode on the serial port (the driver switches the transceiver, RTS on
    // send); the program's own RTS steps stand aside while it is on. Refused devices fail the open.
    bool kernelRs485 = false;
    // COM1..COM8 mapped to a device by the operator (a /dev/serial/by-id name), remembered in
    // "rxqports.cfg"; empty: the usual device. RXQ5300_COM<n> still wins.
    std::array<std::string, 8> mappedDevices{};
    ReplyLayout replyLayout{};  // set for one exchange by ReplyLayoutGuard
    int osKind = 0;
    std::string hostEntry;                 // at most 48 characters
    uint16_t portEntry = kDefaultGatewayPort;
    std::string gatewayHostText;
    Ipv4 currentGatewayAddress{192, 168, 0, 7};
    std::string startDirectory;            // at most 290 characters
    std::string lastOpenError;             // why the last openSerialLink failed, for the operator
    platform::SerialOpenError lastOpenErrorKind = platform::SerialOpenError::None;  // and its kind
    std::string lastOpenPath;              // the device it tried
};

// What the device link asks of the window that owns it. The main window fills these in; until
// then (and in tests) they may stay empty, and a message is only recorded by whoever listens.
struct LinkHooks {
    std::function<void()> updateTitle;
    std::function<void()> updateMenus;
    // A modal notice with an OK button.
    std::function<void(std::string_view text, std::string_view caption)> showMessage;
};

// Everything a link procedure may touch, handed down instead of globals.
struct LinkContext {
    LinkSettings& settings;
    LinkState& state;
    platform::Clock& clock;
    platform::SerialPorts& ports;
    platform::TcpNet* tcp = nullptr;  // the sockets layer; null where no gateway can be reached
    LinkHooks hooks{};
    // The environment that maps COM<n> to a device path (RXQ5300_COM<n>); empty: no overrides.
    platform::EnvLookup env{};
    TrafficLog* traffic = nullptr;  // the traffic log, when one was asked for
};

}  // namespace rxq
