/*
 * Holds a window's pixels in memory that starts as zeros, either its own mapping or a block from a
 * PixelStore, and records what must be sent to the screen. Drawing goes straight to the pixels and
 * must then be reported through MarkChanged, which adds damage and flags the tiles written. An
 * unflagged tile is taken to be all 0: Clear skips it, and so does the search for blank pages.
 * Small erases add up in Clear until ReleaseBlankPages hands pages that are blank again back to
 * the system.
 */
#include "drivers/framebuffer.h"

#include "drivers/blank_pages.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace hostwin::driver {

namespace {

// Bounds the pixels at 16384 x 16384 x 4 bytes, which is 1 GiB.
constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxSeparateRects = 8;

// Edges count as touching, although right and bottom are exclusive: {0,0,10,10} and {10,0,20,10}
// touch and can merge without a gap.
bool Touch(const RECT &a, const RECT &b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Union(const RECT &a, const RECT &b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

// munmap needs the length as well as the address, so the deleter carries it.
void Framebuffer::Free::operator()(std::uint32_t *p) const {
    munmap(p, bytes);
}

std::unique_ptr<std::uint32_t, Framebuffer::Free> Framebuffer::OwnPixels(std::size_t count) {
    // One pixel at least, so that Pixels() is never null.
    const std::size_t bytes = (count ? count : 1) * sizeof(std::uint32_t);
    // Anonymous memory reads as 0 and takes up RAM only once it is touched; the pristine and tile
    // flags rely on those zeros.
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return std::unique_ptr<std::uint32_t, Free>(static_cast<std::uint32_t *>(p), Free{bytes});
}

// Keeps the stored rectangles from touching one another. With {0,0,10,10} and {20,0,30,10} stored,
// adding {10,0,20,10} absorbs the first, then the second, and leaves {0,0,30,10}.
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
                // The erase has invalidated the iterator, so the search starts again from the
                // front with the larger rectangle.
                break;
            }
        }
    }
    rects_.push_back(merged);
    // The ninth separate rectangle turns the list into one bounding box, which may cover unchanged
    // pixels but loses no changed one.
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

// Does not keep the old picture: the pixels start again at 0, all of them are damaged, and
// pointers from before the call must not be used.
void Framebuffer::Resize(int width, int height) {
    width_ = std::clamp(width, 0, kMaxSide);
    height_ = std::clamp(height, 0, kMaxSide);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    data_ = store_ ? store_->Allocate(width_, height_) : nullptr;
    if (data_) {
        own_.reset();
    } else {
        // A store that cannot hold the new size is let go, and later resizes use memory of our own
        // until UseStore is called again.
        store_.reset();
        own_ = OwnPixels(count);
        data_ = own_.get();
    }
    pristine_ = true;
    erased_since_release_ = 0;
    // Rounds up, so that a partial tile at the right or bottom edge has a flag too.
    tiles_across_ = (width_ + kTile - 1) / kTile;
    written_.assign(static_cast<std::size_t>(tiles_across_) * ((height_ + kTile - 1) / kTile),
                    false);
    damage_.Clear();
    damage_.Add({0, 0, width_, height_});
}

// Moves the pixels into the store, or back into memory of our own when it is null. The picture
// stays the same, so damage and tile flags remain valid.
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
    // Only after the copy: the old mapping now belongs to the local and is freed on return, and
    // the next line lets go of the old store.
    own_.swap(own);
    store_ = std::move(store);
    data_ = moved;
}

// A rectangle wholly outside comes back with its sides crossed: at width 100, left 120 and right
// 130 become 120 and 100. Callers treat that as empty.
RECT Framebuffer::Clip(const RECT &rect) const {
    return {std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
            std::min<LONG>(rect.right, width_), std::min<LONG>(rect.bottom, height_)};
}

// Unlike UseStore with null, this copies nothing: the store goes first, so Resize allocates blank
// memory of our own.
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
    // The last pixel is at right - 1, so a rectangle ending exactly on a tile border does not flag
    // the next tile.
    for (LONG ty = clipped.top / kTile; ty <= (clipped.bottom - 1) / kTile; ++ty)
        for (LONG tx = clipped.left / kTile; tx <= (clipped.right - 1) / kTile; ++tx)
            written_[static_cast<std::size_t>(ty) * tiles_across_ + tx] = true;
}

// Adds damage only: the pixels have not changed, so the tile flags stay as they are.
void Framebuffer::Resend(const RECT &rect) {
    damage_.Add(Clip(rect));
}

// Writes zeros only in flagged tiles, but damages the whole clipped rectangle. The flags stay set,
// since a tile may be erased only in part; ReleaseBlankPages resets them once it has checked.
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
    // A window's whole erase comes before its repaint, which takes the pages again at once:
    // count only what smaller erases leave, such as the strips behind a moving picture. An
    // eighth of the pixels bounds what lies unreturned at any time.
    const std::size_t area = static_cast<std::size_t>(clipped.right - clipped.left) *
                             static_cast<std::size_t>(clipped.bottom - clipped.top);
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // At 800 x 600, erases under 240000 pixels count, and a sweep runs once they reach 60000, for
    // example at the sixth erase of 100 x 100.
    if (area * 2 < count) {
        erased_since_release_ += area;
        if (erased_since_release_ >= count / 8)
            ReleaseBlankPages();
    }
}

void Framebuffer::ReleaseBlankPages() {
    erased_since_release_ = 0;
    ++sweeps_;
    const std::uintptr_t page = PageSize();
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const std::uintptr_t end =
        begin + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u;
    // Only whole pages inside the pixels: a block of our own may share its first and last.
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    if (first >= last)
        return;
    std::vector<std::uintptr_t> pages; // start addresses of pages under tiles now all 0
    for (int ty = 0; ty * kTile < height_; ++ty) {
        for (int tx = 0; tx < tiles_across_; ++tx) {
            const std::size_t index = static_cast<std::size_t>(ty) * tiles_across_ + tx;
            if (!written_[index])
                continue;
            const int left = tx * kTile, right = std::min(width_, left + kTile);
            const int top = ty * kTile, bottom = std::min(height_, top + kTile);
            bool zero = true;
            for (int y = top; y < bottom && zero; ++y) {
                const std::uint32_t *row = data_ + static_cast<std::size_t>(y) * width_;
                zero = AllZero(row + left, static_cast<std::size_t>(right - left) * 4u);
            }
            if (!zero)
                continue;
            // The tile was just read as all 0, so Clear may skip it until MarkChanged flags it
            // again.
            written_[index] = false;
            for (int y = top; y < bottom; ++y) {
                const std::uint32_t *row = data_ + static_cast<std::size_t>(y) * width_;
                // A row may start in the middle of a page, so step back to the page's start. Rows
                // that share a page list it repeatedly, and ForEachBlankRun removes the
                // duplicates.
                const auto from = reinterpret_cast<std::uintptr_t>(row + left) & ~(page - 1);
                const auto to = reinterpret_cast<std::uintptr_t>(row + right);
                for (std::uintptr_t p = std::max(from, first); p < to && p < last; p += page)
                    pages.push_back(p);
            }
        }
    }
    // A page also holds pixels of tiles beside these: only the ones all 0 go.
    ForEachBlankRun(std::move(pages), [this](void *start, std::size_t bytes) {
        // Memory of our own is private: dropped pages come back as zero pages.
        if (store_)
            store_->Discard(start, bytes);
        else
            madvise(start, bytes, MADV_DONTNEED);
    });
}

} // namespace hostwin::driver
