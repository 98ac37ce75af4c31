#pragma once
// A pty pair for tests: a program opens `path` as it would a serial device, the test is the peer
// on `master`. Neither descriptor leaks into programs the test starts.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace support {

struct PtyPair {
    int master = -1;
    int slave = -1;
    std::string path;  // empty when openpty failed

    PtyPair()
    {
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        path = name;
    }
    ~PtyPair()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
};

}  // namespace support
