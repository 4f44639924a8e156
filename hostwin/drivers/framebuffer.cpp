#include "drivers/framebuffer.h"

#include <algorithm>

namespace hostwin::driver {

namespace {

constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxSeparateRects = 8;

bool Touch(const RECT &a, const RECT &b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Union(const RECT &a, const RECT &b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

void DamageList::Add(const RECT &rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    RECT merged = rect;
    // A merge can make the rectangle touch others it did not touch before.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (Touch(*it, merged)) {
                merged = Union(*it, merged);
                rects_.erase(it);
                grew = true;
                break;
            }
        }
    }
    rects_.push_back(merged);
    if (rects_.size() > kMaxSeparateRects) {
        RECT all = rects_.front();
        for (const RECT &r : rects_)
            all = Union(all, r);
        rects_.assign(1, all);
    }
}

std::vector<RECT> DamageList::Take() {
    std::vector<RECT> out;
    out.swap(rects_);
    return out;
}

Framebuffer::Framebuffer(int width, int height) {
    Resize(width, height);
}

void Framebuffer::Resize(int width, int height) {
    width_ = std::clamp(width, 0, kMaxSide);
    height_ = std::clamp(height, 0, kMaxSide);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    damage_.Clear();
    damage_.Add({0, 0, width_, height_});
}

void Framebuffer::MarkChanged(const RECT &rect) {
    const RECT clipped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                       std::min<LONG>(rect.right, width_), std::min<LONG>(rect.bottom, height_)};
    damage_.Add(clipped);
}

} // namespace hostwin::driver
