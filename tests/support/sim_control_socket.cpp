/*
 * Opens a new connection for each control line, sends it with a newline and collects the answer up
 * to the next newline.
 */
#include "support/sim_control_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace support {

std::string controlLine(const std::string& socketPath, const std::string& line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string text = line + "\n";
        // A short write leaves the answer empty.
        if (::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            char c = 0;
            pollfd p{fd, POLLIN, 0};
            // The 5 s limit applies to each byte. A timeout or hang-up returns what has come so
            // far.
            while (::poll(&p, 1, 5000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
                answer += c;
        }
    }
    ::close(fd);
    return answer;
}

}  // namespace support
