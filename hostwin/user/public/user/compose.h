// What the screen shows: the desktop, then the top-level windows of this process from the
// bottom of the z-order up, each from its framebuffer.
#pragma once

#include "drivers/driver.h"

#include <cstdint>
#include <vector>

namespace hostwin::user {

void InstallScreenComposer();
std::vector<std::uint32_t> ComposeScreenPixels();
driver::Framebuffer &Desktop();

} // namespace hostwin::user
