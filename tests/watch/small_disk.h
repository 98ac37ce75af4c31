#pragma once
// A small tmpfs of its own for the tests of a full disk: mounted in a private mount namespace of
// the test process (and the programs it starts), so nothing leaks into the machine's mounts and
// the mount goes with the process. Root only; otherwise mount() says why and the test skips.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace rxq::testdisk {

class SmallDisk {
public:
    ~SmallDisk() { unmount(); }

    void unmount()
    {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
        mounted_ = false;
    }

    // Mounts `bytes` of tmpfs at dir (created); empty when done, else the reason to skip.
    std::string mount(const std::filesystem::path& dir, size_t bytes)
    {
        if (::geteuid() != 0)
            return "a small tmpfs needs root (CI runs these tests as root)";
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no private mount namespace: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        std::filesystem::create_directories(dir);
        const std::string size = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0)
            return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        dir_ = dir;
        mounted_ = true;
        return {};
    }

    // Writes a filler file until the disk takes no more.
    void fill()
    {
        const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const std::vector<char> block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        // The last partial blocks too.
        for (size_t n = 512; fd >= 0 && n > 0; n /= 2)
            while (::write(fd, block.data(), n) > 0) {
            }
        if (fd >= 0)
            ::close(fd);
    }
    void release() { std::filesystem::remove(dir_ / "filler"); }
    // Gives `bytes` of the filler back, the disk still nearly full.
    void release(uintmax_t bytes)
    {
        const std::filesystem::path filler = dir_ / "filler";
        const uintmax_t size = std::filesystem::file_size(filler);
        std::filesystem::resize_file(filler, size > bytes ? size - bytes : 0);
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
};

}  // namespace rxq::testdisk
