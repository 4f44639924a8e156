// What a context's device can do: the screen's size and a true-colour raster display.
#include "drivers/driver.h"
#include "core/runtime.h"
#include "gdi/dc.h"

namespace {

constexpr int kDotsPerInch = 96;

int Millimetres(int pixels) {
    return static_cast<int>((static_cast<long long>(pixels) * 254 + kDotsPerInch * 5) /
                            (kDotsPerInch * 10));
}

} // namespace

using namespace hostwin;

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    core::Init();
    if (!gdi::GetDeviceContext(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A memory context reports the device it is compatible with: the screen.
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return Millimetres(driver::Current().ScreenWidth());
    case VERTSIZE:
        return Millimetres(driver::Current().ScreenHeight());
    case HORZRES:
        return driver::Current().ScreenWidth();
    case VERTRES:
        return driver::Current().ScreenHeight();
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: // more colours than a table could list
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kDotsPerInch;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 20;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}
