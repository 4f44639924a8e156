// Pixel buffers shared with the compositor through wl_shm: one memory file per buffer, and
// whether the compositor still holds it (from its commit until its release event).
#pragma once

#include "drivers/framebuffer.h"

#include <wayland-client.h>

#include <cstdint>
#include <memory>

namespace hostwin::wayland {

class ShmBuffer {
  public:
    // A width x height buffer of 32-bit pixels (XRGB, as the runtime keeps them); null when
    // the memory or the buffer cannot be made.
    static std::unique_ptr<ShmBuffer> Make(wl_shm *shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer &) = delete;
    ShmBuffer &operator=(const ShmBuffer &) = delete;

    wl_buffer *Buffer() const {
        return buffer_;
    }
    std::uint32_t *Pixels() const {
        return pixels_;
    }
    int Width() const {
        return width_;
    }
    int Height() const {
        return height_;
    }
    // Held by the compositor: from the commit that showed it until its release.
    bool Busy() const {
        return busy_;
    }
    void MarkBusy() {
        busy_ = true;
    }
    // What of the window changed since this buffer was last brought up to date.
    driver::DamageList &Stale() {
        return stale_;
    }
    // Once the window's pixels have given back pages that erasing left black (their count of
    // sweeps moved since this buffer's last), so does the buffer, which copies them: its pages
    // that hold only 0 go, for the compositor too, which reads them as 0 as before.
    void FollowSweeps(std::uint64_t sweeps);

  private:
    ShmBuffer() = default;
    static void Released(void *data, wl_buffer *buffer);
    wl_buffer *buffer_ = nullptr;
    std::uint32_t *pixels_ = nullptr;
    std::size_t size_ = 0;
    int width_ = 0, height_ = 0;
    bool busy_ = false;
    std::uint64_t sweeps_ = 0;
    driver::DamageList stale_;
};

} // namespace hostwin::wayland
