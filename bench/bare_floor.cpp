/*
 * Draws a picture walking down a diagonal into a plain pixel array and turns SIGTERM into a flag
 * that the drawing loops poll. Those loops call CatchEnd first, then Step with a rising number
 * until Ending is true.
 */
#include "bare_floor.h"

#include <csignal>
#include <cstddef>

namespace bench {

namespace {

volatile std::sig_atomic_t ending = 0;

void OnEnd(int) {
    ending = 1;
}

std::uint32_t PictureAt(int x, int y) {
    // Red, green and blue from the top: x = 3, y = 5 gives 0x80 | 6, so 0x860503.
    return static_cast<std::uint32_t>((0x80 | ((x ^ y) & 0x7F)) << 16 | y << 8 | x);
}

} // namespace

Changed Step(std::vector<std::uint32_t> &frame, int step) {
    const int at = 1 + step % 500;
    const auto pixel = [&](int x, int y) -> std::uint32_t & {
        return frame[static_cast<std::size_t>(y) * kFloorWidth + static_cast<std::size_t>(x)];
    };
    // The previous picture lies one pixel up and left, so just its first column and row stay
    // uncovered.
    for (int y = 0; y < kFloorSide + 1; ++y)
        pixel(at - 1, at - 1 + y) = 0;
    for (int x = 0; x < kFloorSide + 1; ++x)
        pixel(at - 1 + x, at - 1) = 0;
    for (int y = 0; y < kFloorSide; ++y)
        for (int x = 0; x < kFloorSide; ++x)
            pixel(at + x, at + y) = PictureAt(x, y);
    return {at - 1, at - 1, at + kFloorSide, at + kFloorSide};
}

void CatchEnd() {
    struct sigaction action {};
    action.sa_handler = OnEnd;
    sigaction(SIGTERM, &action, nullptr);
}

bool Ending() {
    return ending != 0;
}

} // namespace bench
