// PNG frames through libpng's simplified writer: 8-bit RGB rows, compressed for speed, since the
// headless backend writes many frames that are only ever read back by tests and people.
#include "drivers/headless/png.h"

#include "core/unique_fd.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

namespace hostwin::backend {
namespace {

// The simplified writer keeps its state behind a pointer that only png_image_free releases.
class PngImage {
  public:
    PngImage(int width, int height) {
        image_.version = PNG_IMAGE_VERSION;
        image_.width = static_cast<png_uint_32>(width);
        image_.height = static_cast<png_uint_32>(height);
        image_.format = PNG_FORMAT_RGB;
        // Larger files, written several times faster: right for frames that nobody ships.
        image_.flags = PNG_IMAGE_FLAG_FAST;
    }
    PngImage(const PngImage &) = delete;
    PngImage &operator=(const PngImage &) = delete;
    ~PngImage() {
        png_image_free(&image_);
    }
    png_image *get() {
        return &image_;
    }

  private:
    png_image image_{};
};

// Encodes `rgb` into a new file next to `path`, then renames it over `path`: a reader sees the
// old frame or the new one, never a part.
bool WriteWhole(const std::string &path, int width, int height,
                const std::vector<std::uint8_t> &rgb) {
    static std::atomic<unsigned> serial{0};
    const std::string temp =
        path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial.fetch_add(1));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    FILE *file = fdopen(fd, "wb");
    if (file == nullptr) {
        core::CloseFd(fd);
        unlink(temp.c_str());
        return false;
    }
    PngImage image(width, height);
    const bool encoded =
        png_image_write_to_stdio(image.get(), file, 0, rgb.data(), 0, nullptr) != 0;
    // A write that failed on the way (a full disk) shows in the stream's error flag or at close.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    if (std::fclose(file) != 0 || !encoded || !flushed || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

bool WritePng(const std::string &path, int width, int height, std::span<const std::uint32_t> xrgb) {
    // The RGB copy of a frame must stay addressable; frames are far smaller.
    constexpr int kMaxSide = 1 << 14;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        xrgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;

    std::vector<std::uint8_t> rgb;
    rgb.reserve(xrgb.size() * 3);
    for (const std::uint32_t p : xrgb) {
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }
    return WriteWhole(path, width, height, rgb);
}

} // namespace hostwin::backend
