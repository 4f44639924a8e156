// What the bare floor programs of the savers' benchmarks share: the saver's own animation step
// drawn into a framebuffer of the whole screen, and an end on SIGTERM as a host ends a saver.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

constexpr int kFloorWidth = 1920, kFloorHeight = 1080, kFloorSide = 256, kFloorStepMs = 500;

struct Changed {
    int left, top, right, bottom;
};

// The picture one pixel further down and right, over black, in a kFloorWidth x kFloorHeight
// frame; gives the rectangle that changed.
Changed Step(std::vector<std::uint32_t> &frame, int step);

// From now on SIGTERM makes Ending() true instead of ending the process at once.
void CatchEnd();
bool Ending();

} // namespace bench
