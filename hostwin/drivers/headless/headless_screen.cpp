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
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return;
    screen_width = width;
    screen_height = height;
}

Framebuffer::Framebuffer(int width, int height) {
    Resize(width, height);
}

void Framebuffer::Resize(int width, int height) {
    width_ = std::clamp(width, 0, kMaxSide);
    height_ = std::clamp(height, 0, kMaxSide);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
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
