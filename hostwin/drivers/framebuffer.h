// A top-level window's pixels, 0x00RRGGBB, row after row from the top, and the parts of them
// that changed since a driver last sent them to the screen.
#pragma once

#include <windows.h>

#include <cstdint>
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
        return pixels_.data();
    }
    const std::uint32_t *Pixels() const {
        return pixels_.data();
    }
    // Drawing marks what it wrote, clipped to the pixels.
    void MarkChanged(const RECT &rect);
    DamageList &Damage() {
        return damage_;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    DamageList damage_;
};

} // namespace hostwin::driver
