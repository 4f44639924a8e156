#include "drivers/framebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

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

void Framebuffer::Free::operator()(std::uint32_t *p) const {
    std::free(p);
}

std::unique_ptr<std::uint32_t, Framebuffer::Free> Framebuffer::OwnPixels(std::size_t count) {
    // One pixel at least, so that Pixels() is never null.
    auto *p = static_cast<std::uint32_t *>(std::calloc(count ? count : 1, sizeof(std::uint32_t)));
    if (!p)
        throw std::bad_alloc();
    return std::unique_ptr<std::uint32_t, Free>(p);
}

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
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    data_ = store_ ? store_->Allocate(width_, height_) : nullptr;
    if (data_) {
        own_.reset();
    } else {
        store_.reset();
        own_ = OwnPixels(count);
        data_ = own_.get();
    }
    pristine_ = true;
    tiles_across_ = (width_ + kTile - 1) / kTile;
    written_.assign(static_cast<std::size_t>(tiles_across_) * ((height_ + kTile - 1) / kTile),
                    false);
    damage_.Clear();
    damage_.Add({0, 0, width_, height_});
}

void Framebuffer::UseStore(std::shared_ptr<PixelStore> store) {
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::uint32_t *moved = store ? store->Allocate(width_, height_) : nullptr;
    if (store && !moved)
        return; // the store has no room: the pixels stay where they are
    std::unique_ptr<std::uint32_t, Free> own;
    if (!moved) {
        own = OwnPixels(count);
        moved = own.get();
    }
    // New memory is zero already: a framebuffer nothing was drawn into needs no copy.
    if (!pristine_)
        std::copy(data_, data_ + count, moved);
    own_.swap(own);
    store_ = std::move(store);
    data_ = moved;
}

RECT Framebuffer::Clip(const RECT &rect) const {
    return {std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
            std::min<LONG>(rect.right, width_), std::min<LONG>(rect.bottom, height_)};
}

void Framebuffer::DropStore() {
    store_.reset();
    Resize(width_, height_);
}

void Framebuffer::MarkChanged(const RECT &rect) {
    const RECT clipped = Clip(rect);
    damage_.Add(clipped);
    pristine_ = false;
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top)
        return;
    for (LONG ty = clipped.top / kTile; ty <= (clipped.bottom - 1) / kTile; ++ty)
        for (LONG tx = clipped.left / kTile; tx <= (clipped.right - 1) / kTile; ++tx)
            written_[static_cast<std::size_t>(ty) * tiles_across_ + tx] = true;
}

void Framebuffer::Resend(const RECT &rect) {
    damage_.Add(Clip(rect));
}

void Framebuffer::Clear(const RECT &rect) {
    const RECT clipped = Clip(rect);
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top)
        return;
    for (LONG ty = clipped.top / kTile; ty <= (clipped.bottom - 1) / kTile; ++ty) {
        for (LONG tx = clipped.left / kTile; tx <= (clipped.right - 1) / kTile; ++tx) {
            if (!written_[static_cast<std::size_t>(ty) * tiles_across_ + tx])
                continue;
            const LONG left = std::max<LONG>(clipped.left, tx * kTile);
            const LONG right = std::min<LONG>(clipped.right, (tx + 1) * kTile);
            const LONG bottom = std::min<LONG>(clipped.bottom, (ty + 1) * kTile);
            for (LONG y = std::max<LONG>(clipped.top, ty * kTile); y < bottom; ++y) {
                std::uint32_t *row = data_ + static_cast<std::size_t>(y) * width_;
                std::fill(row + left, row + right, 0u);
            }
        }
    }
    damage_.Add(clipped);
}

} // namespace hostwin::driver
