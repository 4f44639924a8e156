/*
 * Keeps the size of the virtual screen and the function that draws it; without that function
 * ComposeScreen gives nullopt.
 */
#include "drivers/headless/headless.h"

#include <algorithm>

namespace hostwin::backend {

namespace {
int screen_width = 640;
int screen_height = 480;
ScreenComposer composer;
constexpr int kMaxSide = 16384;
} // namespace

int ScreenWidth() {
    return screen_width;
}

int ScreenHeight() {
    return screen_height;
}

void SetScreenSize(int width, int height) {
    // A size with either side outside 1 to 16384 is ignored and the old one stays.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return;
    screen_width = width;
    screen_height = height;
}

void SetScreenComposer(ScreenComposer c) {
    composer = std::move(c);
}

std::optional<std::vector<std::uint32_t>> ComposeScreen() {
    if (!composer)
        return std::nullopt;
    return composer();
}

} // namespace hostwin::backend
