/*
 * Reads the head of a small file and replaces such a file as a whole. A replacement is written to
 * a neighbouring temporary file, synced, closed and renamed, in that order, so the target name
 * changes over only once the new bytes are complete.
 */
#include "link/small_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace rxq {

std::string inStartDirectory(const std::string& startDirectory, const std::string& name)
{
    return startDirectory.empty() ? name : startDirectory + "/" + name;
}

std::optional<std::string> readFileHead(const std::string& path, size_t most)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text(most, '\0');
    size_t got = 0;
    // One read may return less than asked, so it repeats until the limit or the end. A read error
    // also stops it, and the bytes got so far are returned as a shorter text.
    while (got < text.size()) {
        const ssize_t done = ::read(fd, text.data() + got, text.size() - got);
        if (done <= 0)
            break;
        got += static_cast<size_t>(done);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

FileReplace replaceFile(const std::string& path, std::span<const uint8_t> bytes)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return FileReplace::OpenFailed;
    bool written = true;
    for (size_t at = 0; written && at < bytes.size();) {
        const ssize_t done = ::write(fd, bytes.data() + at, bytes.size() - at);
        // A write of 0 bytes counts as failure too; otherwise the loop would never advance.
        written = done > 0;
        if (written)
            at += static_cast<size_t>(done);
    }
    written = written && ::fsync(fd) == 0;
    // Kept apart from the write result so the descriptor is closed even after a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return FileReplace::WriteFailed;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return FileReplace::RenameFailed;
    }
    return FileReplace::Done;
}

}  // namespace rxq
