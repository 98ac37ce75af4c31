#pragma once
// A real mosquitto broker for a test: on a free loopback port with its own config file and
// persistence in the test's folder, started and stopped (by its pid) by the test; optionally a
// TLS listener besides.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support {

// Debian's subscriber of mosquitto-clients.
inline constexpr const char* kSubscriber = "/usr/bin/mosquitto_sub";

// The mosquitto binary, or empty when it is not installed.
inline std::string mosquittoProgram()
{
    for (const char* p : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto", "/usr/local/sbin/mosquitto"})
        if (std::filesystem::exists(p))
            return p;
    return {};
}

inline bool tcpOpen(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// A loopback port nobody listens on just now.
inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class Broker {
public:
    Broker(std::filesystem::path dir, int port) : dir_(std::move(dir)), port_(port)
    {
        std::ofstream(dir_ / "mosquitto.conf") << "listener " << port_ << " 127.0.0.1\n"
                                               << "allow_anonymous true\n"
                                               << "persistence true\n"
                                               << "persistence_location " << dir_.string() << "/\n";
    }
    ~Broker() { stop(); }
    // A TLS listener on another loopback port, with the broker's certificate and key (readable by
    // the broker's own user: run as root, mosquitto gives up root) and the CA of its clients.
    // With `clientCertificate` it asks each client for a certificate `ca` signed.
    void addTlsListener(int port, const std::filesystem::path& ca, const std::filesystem::path& cert,
                        const std::filesystem::path& key, bool clientCertificate = false)
    {
        std::ofstream(dir_ / "mosquitto.conf", std::ios::app)
            << "listener " << port << " 127.0.0.1\n"
            << "cafile " << ca.string() << "\n"
            << "certfile " << cert.string() << "\n"
            << "keyfile " << key.string() << "\n"
            << "require_certificate " << (clientCertificate ? "true" : "false") << "\n";
        tlsPorts_.push_back(port);
    }
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Starts it and waits up to 10 s for its port; false when it did not come up.
    bool start()
    {
        const std::string program = mosquittoProgram();
        const std::string conf = (dir_ / "mosquitto.conf").string();
        const std::string log = (dir_ / "mosquitto.log").string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-c"), const_cast<char*>(conf.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; pid_ > 0 && i < 100; ++i) {
            if (tcpOpen(port_) && std::all_of(tlsPorts_.begin(), tlsPorts_.end(), tcpOpen))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::filesystem::path dir_;
    int port_;
    std::vector<int> tlsPorts_;
    pid_t pid_ = -1;
};

}  // namespace support
