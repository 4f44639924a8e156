/*
 * Builds the picture of the whole screen from the desktop's pixels and the framebuffers of the
 * visible top-level windows. ComposeScreenPixels starts from a copy of the desktop and lays the
 * windows over it from back to front, so the framebuffers themselves are not changed.
 * InstallScreenComposer gives the driver's testing interface a callback that does the same on
 * request.
 */
#include "user/compose.h"

#include "drivers/driver_testing.h"
#include "user/window.h"

#include <algorithm>

namespace hostwin::user {

driver::Framebuffer &Desktop() {
    static auto *desktop =
        new driver::Framebuffer(driver::Current().ScreenWidth(), driver::Current().ScreenHeight());
    // The size is compared on each call, so the desktop follows a screen that changed size;
    // ComposeScreenPixels copies exactly one screen of pixels and depends on this.
    if (desktop->Width() != driver::Current().ScreenWidth() ||
        desktop->Height() != driver::Current().ScreenHeight())
        desktop->Resize(driver::Current().ScreenWidth(), driver::Current().ScreenHeight());
    return *desktop;
}

std::vector<std::uint32_t> ComposeScreenPixels() {
    const int sw = driver::Current().ScreenWidth(), sh = driver::Current().ScreenHeight();
    auto &desktop = Desktop();
    std::vector<std::uint32_t> screen(desktop.Pixels(),
                                      desktop.Pixels() + static_cast<std::size_t>(sw) * sh);
    const auto order = TopLevelOrder();
    // The order is walked backwards, so the window listed first is drawn last and covers the
    // others.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto window = LookupValue(*it);
        if (!window || !window->Visible() || !window->framebuffer)
            continue;
        const auto &fb = *window->framebuffer;
        const POINT o = ScreenOrigin(*window);
        // A framebuffer may differ in size from its window, so only the part they share is copied.
        const int w = std::min(fb.Width(), window->Width());
        const int h = std::min(fb.Height(), window->Height());
        // The window is clipped to the screen: one 100 wide at x = -10 covers columns 0 to 89, and
        // its first visible pixel comes from its own column 10.
        const int x0 = std::max(0, static_cast<int>(o.x)),
                  x1 = std::min(sw, static_cast<int>(o.x) + w);
        const int y0 = std::max(0, static_cast<int>(o.y)),
                  y1 = std::min(sh, static_cast<int>(o.y) + h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                screen[static_cast<std::size_t>(y) * sw + x] =
                    fb.Pixels()[static_cast<std::size_t>(y - o.y) * fb.Width() + (x - o.x)];
    }
    return screen;
}

void InstallScreenComposer() {
    static bool installed = false;
    if (installed)
        return;
    // The flag is set before the driver is asked, so later calls return at once even if there was
    // no testing interface.
    installed = true;
    driver::Testing *testing = driver::CurrentTesting();
    if (!testing)
        return;
    testing->SetScreenComposer([]() -> std::optional<std::vector<std::uint32_t>> {
        // With no top-level windows the callback returns no picture, not a bare desktop.
        if (TopLevelOrder().empty())
            return std::nullopt;
        return ComposeScreenPixels();
    });
}

} // namespace hostwin::user
