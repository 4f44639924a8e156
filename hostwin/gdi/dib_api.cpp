// CreateDIBitmap and StretchDIBits: device-independent bitmaps into device bitmaps and onto
// contexts.
#include "dib_api.h"

#include "core/journal.h"
#include "core/runtime.h"
#include "blit.h"
#include "kernel/global_memory.h"

#include <new>
#include <vector>

namespace hostwin::gdi {

namespace {

// A temporary copy of converted source pixels larger than this is refused (1 GiB).
constexpr std::uint64_t kMaxConverted = std::uint64_t{1} << 28;

const Palette &PaletteFor(const DeviceContext *dc) {
    return dc && dc->palette ? *dc->palette : *DefaultPalette();
}

// How many bytes of the rows at `bits` may be read. The platform reads every row a BI_RGB
// header describes, whatever biSizeImage says; that is safe where the rows lie in one of our
// own global blocks, whose end is known. Of memory we cannot place, no more is read than the
// caller announced. Nothing when the caller announced less than the rows need.
std::optional<std::uint64_t> ReadableBits(const dib::Format &format, const void *bits) {
    if (const auto block = kernel::global_memory::BytesFrom(bits))
        return block->size();
    if (!dib::BitsCover(format))
        return std::nullopt;
    return format.image_bytes;
}

} // namespace

std::shared_ptr<Bitmap> BitmapFromDib(const dib::Format &size, const dib::Format &format,
                                      const void *bits, std::uint64_t readable) {
    const bool same = size.width == format.width && size.height == format.height;
    auto bitmap = MakeBitmap(size.width, size.height, 32, !same || !bits);
    if (!bitmap || !bits)
        return bitmap;
    if (same) {
        dib::Convert(format, bits, readable, 0, 0, format.width, format.height,
                     bitmap->pixels.get(), static_cast<std::size_t>(bitmap->width));
        return bitmap;
    }
    // Scan lines count from the bottom in a bottom-up DIB and from the top in a top-down one,
    // and land on the bitmap's rows from the same edge.
    const int columns = std::min(format.width, bitmap->width);
    const int rows = std::min(format.height, bitmap->height);
    const int first_row = format.top_down ? 0 : format.height - rows;
    const int first_line = format.top_down ? 0 : bitmap->height - rows;
    dib::Convert(format, bits, readable, 0, first_row, columns, first_row + rows,
                 bitmap->pixels.get() + static_cast<std::size_t>(first_line) * bitmap->width,
                 static_cast<std::size_t>(bitmap->width));
    return bitmap;
}

} // namespace hostwin::gdi

using namespace hostwin;

namespace {

HBITMAP MakeDibBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const VOID *bits,
                      const BITMAPINFO *info, UINT usage) {
    std::shared_ptr<gdi::DeviceContext> dc;
    if (hdc && !(dc = gdi::GetDeviceContext(hdc))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const auto size = gdi::dib::ReadDimensions(header);
    if (!size)
        return nullptr;
    if (!(init & CBM_INIT)) {
        auto bitmap = gdi::MakeBitmap(size->width, size->height, 32, true);
        return bitmap ? static_cast<HBITMAP>(gdi::Insert(std::move(bitmap))) : nullptr;
    }
    if (!bits || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto format =
        gdi::dib::ReadInfo(info, gdi::dib::kUnbounded, usage, gdi::PaletteFor(dc.get()));
    if (!format)
        return nullptr;
    const auto readable = gdi::ReadableBits(*format, bits);
    if (!readable) {
        // The header announces more rows than its image size holds.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = gdi::BitmapFromDib(*size, *format, bits, *readable);
    return bitmap ? static_cast<HBITMAP>(gdi::Insert(std::move(bitmap))) : nullptr;
}

int DrawDib(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
            const VOID *bits, const BITMAPINFO *info, UINT usage, DWORD rop) {
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const auto format =
        gdi::dib::ReadInfo(info, gdi::dib::kUnbounded, usage, gdi::PaletteFor(dc.get()));
    if (!format)
        return 0;
    const auto readable = bits ? gdi::ReadableBits(*format, bits) : std::nullopt;
    if (!readable) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    gdi::BlitOp op;
    op.rop = gdi::RopIndex(rop);
    op.dx = gdi::SpanOf(xd, wd);
    op.dy = gdi::SpanOf(yd, hd);
    op.sx = gdi::SpanOf(xs, ws);
    op.sy = gdi::SpanOf(ys, hs);
    op.mode = dc->stretch_mode;
    op.pattern = gdi::PatternOf(*dc);
    // The source rectangle of a bottom-up DIB is measured from its lower-left corner.
    if (!format->top_down)
        op.sy.start = format->height - (op.sy.start + op.sy.length);
    const long long rows_in_dib =
        std::max(0LL, std::min<long long>(op.sy.start + op.sy.length, format->height) -
                          std::max(0LL, op.sy.start));

    gdi::DrawTarget target;
    if (!gdi::Resolve(*dc, target))
        return 0;
    if (!gdi::UsesSource(op.rop)) {
        gdi::Blit(target, nullptr, op);
        return static_cast<int>(rows_in_dib);
    }
    gdi::SourceArea need;
    if (!gdi::SourceNeeded(target, op, need))
        return static_cast<int>(rows_in_dib);
    const long long left = std::max(0LL, need.left), top = std::max(0LL, need.top);
    const long long right = std::min<long long>(need.right, format->width);
    const long long bottom = std::min<long long>(need.bottom, format->height);
    if (right <= left || bottom <= top)
        return static_cast<int>(rows_in_dib);
    const auto width = static_cast<std::uint64_t>(right - left);
    const auto height = static_cast<std::uint64_t>(bottom - top);
    if (width * height > gdi::kMaxConverted) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(width * height);
    } catch (const std::bad_alloc &) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    gdi::dib::Convert(*format, bits, *readable, static_cast<int>(left), static_cast<int>(top),
                      static_cast<int>(right), static_cast<int>(bottom), pixels.data(), width);
    gdi::SourceImage source;
    source.pixels = pixels.data();
    source.width = static_cast<int>(width);
    source.height = static_cast<int>(height);
    source.origin = {static_cast<LONG>(-left), static_cast<LONG>(-top)};
    source.readable = {RECT{0, 0, source.width, source.height}};
    gdi::Blit(target, &source, op);
    return static_cast<int>(rows_in_dib);
}

} // namespace

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const VOID *bits,
                              const BITMAPINFO *info, UINT usage) {
    core::Init();
    const HBITMAP result = MakeDibBitmap(hdc, header, init, bits, info, usage);
    core::Journal("CreateDIBitmap",
                  {core::Arg(hdc), core::Arg(header), core::Arg(init), core::Arg(bits),
                   core::Arg(info), core::Arg(usage)},
                  core::Arg(result));
    return result;
}

int WINAPI StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                         const VOID *bits, const BITMAPINFO *info, UINT usage, DWORD rop) {
    core::Init();
    const int result = DrawDib(hdc, xd, yd, wd, hd, xs, ys, ws, hs, bits, info, usage, rop);
    core::Journal("StretchDIBits",
                  {core::Arg(hdc), core::Arg(xd), core::Arg(yd), core::Arg(wd), core::Arg(hd),
                   core::Arg(xs), core::Arg(ys), core::Arg(ws), core::Arg(hs), core::Arg(bits),
                   core::Arg(info), core::Arg(usage), core::Arg(rop)},
                  core::Arg(result));
    return result;
}
