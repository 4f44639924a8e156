// The bare X11 floor: a program with no runtime that makes the saver's steps on an X server by
// Xlib's own means, an override-redirect window whose framebuffer is a MIT-SHM image, each step
// sent with XShmPutImage of the changed rectangle. Runs until SIGTERM.
#pragma once

#include <string>

namespace bench {

void BareX11(const std::string &display);

} // namespace bench
