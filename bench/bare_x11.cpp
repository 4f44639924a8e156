/*
 * Shows the walking picture on an X server through a shared-memory image, with one process doing
 * all the work. Each turn draws into a private frame, copies the changed rectangle into the shared
 * image, sends that rectangle and sleeps until a fixed deadline. It returns at once when the
 * display cannot be opened, otherwise when SIGTERM has been seen.
 */
#include "bare_x11.h"

#include "bare_floor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace bench {

void BareX11(const std::string &name) {
    CatchEnd();
    Display *display = XOpenDisplay(name.c_str());
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from placing or decorating the window.
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    const ::Window window = XCreateWindow(
        display, RootWindow(display, screen), 0, 0, kFloorWidth, kFloorHeight, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XShmSegmentInfo info{};
    XImage *image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &info, kFloorWidth, kFloorHeight);
    info.shmid = shmget(IPC_PRIVATE, std::size_t(kFloorWidth) * kFloorHeight * 4, IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char *>(shmat(info.shmid, nullptr, 0));
    // The segment is freed once the last process detaches, even if this one is killed. Linux still
    // lets the server attach it while this mapping holds it.
    shmctl(info.shmid, IPC_RMID, nullptr);
    XShmAttach(display, &info);
    // Waits until the server has handled the attach, before any put uses the segment.
    XSync(display, False);
    // The framebuffer lives in the shared image, as the X11 driver keeps it.
    auto *pixels = reinterpret_cast<std::uint32_t *>(image->data);
    std::vector<std::uint32_t> frame(std::size_t(kFloorWidth) * kFloorHeight, 0);
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kFloorWidth, kFloorHeight, False);
    auto next = std::chrono::steady_clock::now();
    for (int step = 0; !Ending(); ++step) {
        const Changed r = Step(frame, step);
        // Right and bottom are exclusive: step 0 gives 0 to 257, so 257 rows of 1028 bytes.
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(pixels + y * kFloorWidth + r.left, frame.data() + y * kFloorWidth + r.left,
                        static_cast<std::size_t>(r.right - r.left) * 4);
        XShmPutImage(display, window, gc, image, r.left, r.top, r.left, r.top,
                     static_cast<unsigned>(r.right - r.left),
                     static_cast<unsigned>(r.bottom - r.top), False);
        XFlush(display);
        // Counted from the last deadline, not from now, so drawing time does not stretch the
        // interval.
        next += std::chrono::milliseconds(kFloorStepMs);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        std::this_thread::sleep_until(next);
    }
}

} // namespace bench
