#include "realtime/picture_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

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
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return kPictureCannotCreate;
    int result = writePictureParts(fd, file);
    if (::close(fd) != 0 && result == kPictureSaved)
        result = kPictureRowsFailed;
    if (result == kPictureSaved && std::rename(temporary.c_str(), target.c_str()) != 0)
        result = kPictureRenameFailed;
    if (result != kPictureSaved)
        std::remove(temporary.c_str());
    return result;
}

}  // namespace rxq
