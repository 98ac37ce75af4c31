#include "realtime/picture_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "realtime/bmp_encoder.h"

namespace rxq {

namespace {

bool writeAll(int fd, const uint8_t* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        bytes += w;
        n -= size_t(w);
    }
    return true;
}

// Whether the picture at `path` may be replaced, and the permission bits the new one keeps (none
// for a first picture, which takes the umask's). An
// existing file is judged by its mode as access() judges an unprivileged process: by the class
// (owner, group, others) the process falls in. Root passes access() on any file, yet a picture its
// owner marked read-only must stay as it is for root too.
bool mayReplace(const std::filesystem::path& path, std::optional<mode_t>& mode)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return true;  // not a picture: the rename refuses to put one in its place
    mode = st.st_mode & 0777;
    if (::access(path.c_str(), W_OK) != 0)
        return false;
    mode_t bit = S_IWOTH;
    if (st.st_uid == ::geteuid()) {
        bit = S_IWUSR;
    } else {
        std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
        if (st.st_gid == ::getegid() || std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
            bit = S_IWGRP;
    }
    return (st.st_mode & bit) != 0;
}

}  // namespace

int writePictureParts(int fd, std::span<const uint8_t> file)
{
    const size_t headers = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    if (file.size() < headers)
        return kPictureFileHeaderFailed;
    if (!writeAll(fd, file.data(), kBmpFileHeaderSize))
        return kPictureFileHeaderFailed;
    if (!writeAll(fd, file.data() + kBmpFileHeaderSize, kBmpInfoHeaderSize))
        return kPictureInfoHeaderFailed;
    if (!writeAll(fd, file.data() + headers, file.size() - headers))
        return kPictureRowsFailed;
    return kPictureSaved;
}

int saveCurvePicture(const ui::Canvas& canvas, const ui::Rect& client, int screenWidth, int screenHeight,
                     const std::string& directory)
{
    if (client.width() <= 0 || client.height() <= 0)
        return kPictureEmpty;
    const std::vector<uint8_t> file = encodeBmp(canvas.readRect(pictureArea(client, screenWidth, screenHeight)));
    const std::filesystem::path target = std::filesystem::path(directory) / kPictureFileName;
    const std::filesystem::path temporary = std::filesystem::path(directory) / (std::string(kPictureFileName) + ".tmp");
    std::optional<mode_t> mode;
    if (!mayReplace(target, mode))
        return kPictureCannotCreate;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return kPictureCannotCreate;
    int result = !mode || ::fchmod(fd, *mode) == 0 ? writePictureParts(fd, file) : kPictureCannotCreate;
    if (::close(fd) != 0 && result == kPictureSaved)
        result = kPictureRowsFailed;
    if (result == kPictureSaved && std::rename(temporary.c_str(), target.c_str()) != 0)
        result = kPictureRenameFailed;
    if (result != kPictureSaved)
        std::remove(temporary.c_str());
    return result;
}

}  // namespace rxq
