// A top-level window's pixels, 0x00RRGGBB, row after row from the top, and the parts of them
// that changed since a driver last sent them to the screen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hostwin::driver {

// Changed rectangles, merged where they touch so that a small move sends one small rectangle;
// past a handful of separate ones they become their bounding box.
class DamageList {
  public:
    void Add(const RECT &rect);
    bool Empty() const {
        return rects_.empty();
    }
    std::vector<RECT> Take();
    void Clear() {
        rects_.clear();
    }

  private:
    std::vector<RECT> rects_;
};

// Memory for a framebuffer's pixels that a driver provides, such as memory the display server
// reads directly.
class PixelStore {
  public:
    virtual ~PixelStore() = default;
    // Room for width x height pixels, rows of `width` without padding, all zero; null when
    // there is none. What an earlier call gave is no longer used.
    virtual std::uint32_t *Allocate(int width, int height) = 0;
    // Gives back whole pages of the memory that hold only 0, which read as 0 afterwards; false
    // when the store cannot, and they stay as they are.
    virtual bool Discard(void *start, std::size_t bytes) = 0;
};

class Framebuffer {
  public:
    Framebuffer(int width, int height);
    void Resize(int width, int height);
    int Width() const {
        return width_;
    }
    int Height() const {
        return height_;
    }
    std::uint32_t *Pixels() {
        return data_;
    }
    const std::uint32_t *Pixels() const {
        return data_;
    }
    // Moves the pixels into the store's memory (null: the framebuffer's own), keeping them.
    void UseStore(std::shared_ptr<PixelStore> store);
    bool InStore() const {
        return store_ != nullptr;
    }
    // Leaves the store for memory of its own, all zero, without copying: for the pixels of a
    // window being destroyed, which nothing reads again.
    void DropStore();
    // Drawing marks what it wrote, clipped to the pixels.
    void MarkChanged(const RECT &rect);
    // Pixels the screen lost (an exposure), to be sent again; nothing was written.
    void Resend(const RECT &rect);
    // Sets `rect` (clipped to the pixels) to 0 and marks it changed, leaving alone the parts
    // that nothing but 0 was ever written to: fresh pixels are zero pages that the system hands
    // over only when touched, and a black erase of a whole screen would take all of them.
    void Clear(const RECT &rect);
    // Gives the system back the pages that drawing took and erasing has left all 0, so that a
    // picture walking over the screen leaves no trail of memory behind it. Clear calls it once
    // enough has been erased.
    void ReleaseBlankPages();
    // How many times it has: for copies of the pixels to follow.
    std::uint64_t Sweeps() const {
        return sweeps_;
    }
    DamageList &Damage() {
        return damage_;
    }

  private:
    RECT Clip(const RECT &rect) const;
    struct Free {
        std::size_t bytes; // value-initialised to 0 with no pixels
        void operator()(std::uint32_t *p) const;
    };
    static std::unique_ptr<std::uint32_t, Free> OwnPixels(std::size_t count);
    int width_ = 0;
    int height_ = 0;
    // A mapping of its own, not the heap's: untouched zero pages, paid for only where drawn,
    // however the heap's blocks were used before.
    std::unique_ptr<std::uint32_t, Free> own_;
    std::uint32_t *data_ = nullptr;
    bool pristine_ = true; // nothing drawn since the last resize: all zero
    // Per tile of kTile x kTile pixels, row after row: something other than 0 may be there.
    static constexpr int kTile = 64;
    std::vector<bool> written_;
    int tiles_across_ = 0;
    std::shared_ptr<PixelStore> store_;
    std::size_t erased_since_release_ = 0; // pixels
    std::uint64_t sweeps_ = 0;
    DamageList damage_;
};

} // namespace hostwin::driver
