// BitBlt, StretchBlt, PatBlt and the stretch mode of a context.
#include "core/journal.h"
#include "core/runtime.h"
#include "blit.h"

namespace hostwin::gdi {

namespace {

// Both handles and the source's readable area are settled before any pixel is written, so each
// FALSE return leaves the destination untouched.
BOOL Transfer(HDC hdc, long long x, long long y, long long w, long long h, HDC hdc_src,
              long long sx, long long sy, long long sw, long long sh, DWORD rop) {
    auto dc = GetDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BlitOp op;
    op.rop = RopIndex(rop);
    op.dx = SpanOf(x, w);
    op.dy = SpanOf(y, h);
    op.sx = SpanOf(sx, sw);
    op.sy = SpanOf(sy, sh);
    // The stretch mode and the brush come from the destination context; the source context
    // supplies pixels only.
    op.mode = dc->stretch_mode;
    op.pattern = PatternOf(*dc);
    SourceImage source;
    // A source handle is looked up only if the operation reads it: 0xCC (SRCCOPY) does, while 0xF0
    // (PATCOPY) does not, so hdc_src may then be null.
    const bool uses_source = UsesSource(op.rop);
    if (uses_source) {
        auto src = GetDeviceContext(hdc_src);
        if (!src) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (!SourceOf(*src, source))
            return FALSE;
    }
    DrawTarget target;
    if (!Resolve(*dc, target))
        return FALSE;
    Blit(target, uses_source ? &source : nullptr, op);
    // Blit reports nothing back, so a blit that is clipped away entirely still succeeds.
    return TRUE;
}

} // namespace

} // namespace hostwin::gdi

using namespace hostwin;

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdc_src, int x1, int y1, DWORD rop) {
    core::Init();
    // Giving both rectangles the same extents keeps the copy unscaled.
    return gdi::Transfer(hdc, x, y, cx, cy, hdc_src, x1, y1, cx, cy, rop);
}

BOOL WINAPI StretchBlt(HDC hdc, int x, int y, int w, int h, HDC hdc_src, int sx, int sy, int sw,
                       int sh, DWORD rop) {
    core::Init();
    return gdi::Transfer(hdc, x, y, w, h, hdc_src, sx, sy, sw, sh, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    core::Init();
    // Transfer gets no source handle from here, so operations that need one are turned away first.
    if (gdi::UsesSource(gdi::RopIndex(rop))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return gdi::Transfer(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    // Zero means failure to the caller; it cannot be mistaken for a mode, since BLACKONWHITE is 1.
    int previous = 0;
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
    } else if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        previous = dc->stretch_mode;
        dc->stretch_mode = mode;
    }
    // Failed calls are journalled too, with a result of 0.
    core::Journal("SetStretchBltMode", {core::Arg(hdc), core::Arg(mode)}, core::Arg(previous));
    return previous;
}

int WINAPI GetStretchBltMode(HDC hdc) {
    core::Init();
    auto dc = gdi::GetDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return dc->stretch_mode;
}
