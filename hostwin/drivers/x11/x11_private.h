// The X11 driver's own state; only the driver's files include Xlib.
#pragma once

#include "drivers/driver.h"
#include "drivers/driver_testing.h"
#include "keysyms/composer.h"
#include "x11/x11_keyboard.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <deque>
#include <map>
#include <memory>

namespace hostwin::x11 {

// A window's pixels in memory shared with the server, which reads them without a copy.
class SharedPixels final : public driver::PixelStore {
  public:
    SharedPixels(Display *display, Visual *visual, int depth)
        : display_(display), visual_(visual), depth_(depth) {}
    ~SharedPixels() override;
    std::uint32_t *Allocate(int width, int height) override;
    bool Discard(void *start, std::size_t bytes) override;
    XImage *Image() const {
        return image_;
    }

  private:
    void Release();
    Display *display_;
    Visual *visual_;
    int depth_;
    XImage *image_ = nullptr;
    XShmSegmentInfo shm_{};
};

// A plain image over the window's own pixels, for a server that cannot share memory.
struct WindowImage {
    XImage *image = nullptr;
    int width = 0, height = 0;
};

struct NativeEntry {
    ::Window xid = 0;
    driver::WindowState state;
    driver::Framebuffer *pixels = nullptr;
    std::shared_ptr<SharedPixels> shared;
    WindowImage image;
    bool mapped = false;           // asked to show
    bool viewable = false;         // the server has shown it
    bool full_screen = false;      // a topmost pop-up over the whole screen: above all, grabbed
    bool over_full_screen = false; // owned by such a window (or by one of these): above it
    bool grabbed = false;
    bool focus_wanted = false;
};

class X11Driver final : public driver::Driver, public driver::Testing {
  public:
    X11Driver(Display *display, ::Window host, bool own_host);
    ~X11Driver() override;

    const char *Name() const override {
        return "x11";
    }
    void Wait(std::optional<std::uint64_t> deadline, bool first) override;
    void Sleep(std::uint64_t ms) override;
    std::optional<driver::InputEvent> TakeDueEvent(std::uint64_t now) override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    driver::NativeWindow CreateWindow(const driver::WindowState &state,
                                      driver::Framebuffer *pixels) override;
    void DestroyWindow(driver::NativeWindow window) override;
    void UpdateWindow(driver::NativeWindow window, const driver::WindowState &state) override;
    void SetTitle(driver::NativeWindow window, const std::string &title) override;
    void Activate(driver::NativeWindow window) override;
    void Flush() override;
    std::optional<POINT> PointerPosition() override;
    void WarpPointer(POINT screen) override;
    void ShowPointer(bool visible) override;
    bool NativeExists(driver::NativeWindow window) override;

    std::vector<std::uint64_t> PixelsSentPerFlush() const override {
        return sent_per_flush_;
    }

  private:
    POINT ScreenSize();
    void ReadEvents();
    void Translate(XEvent &event);
    void TranslateKey(XKeyEvent &key, bool down);
    NativeEntry *Find(::Window xid);
    void Push(driver::InputEvent event);
    void ApplyState(NativeEntry &entry, bool first);
    void SetNames(NativeEntry &entry);
    void Grab(NativeEntry &entry);
    void Ungrab(NativeEntry &entry);
    void Present(NativeEntry &entry, const RECT &rect);
    void FreeImage(WindowImage &image);
    bool MakeImage(NativeEntry &entry);

    // The session ends: the host's window went away.
    void PushEnd();
    // Where the runtime's top-level windows go: the root, or a host's window.
    ::Window Screen() const {
        return host_ ? host_ : root_;
    }

    Display *display_;
    ::Window host_ = 0;     // a host's window that is the runtime's screen, 0 for none
    bool own_host_ = false; // the driver made it
    POINT host_size_{};     // the host's window's size, from its ConfigureNotify
    bool ended_ = false;
    int screen_;
    ::Window root_;
    Visual *visual_;
    int depth_;
    bool shm_available_ = false;
    Cursor invisible_cursor_ = 0;
    bool pointer_visible_ = true;
    Atom wm_protocols_, wm_delete_, net_wm_name_, utf8_string_, net_wm_state_,
        net_wm_state_fullscreen_, net_wm_state_above_, motif_hints_, post_atom_, net_wm_pid_;
    GC gc_;
    std::map<::Window, std::unique_ptr<NativeEntry>> windows_;
    std::map<::Window, std::uint32_t> foreign_parents_; // watched for their end
    std::deque<driver::InputEvent> events_;
    Keyboard keyboard_{display_};
    keysyms::Composer composer_;
    std::optional<POINT> last_pointer_; // where the last pointer event put it
    std::uint64_t last_read_ = 0;       // when the connection was last read
    std::uint64_t pixels_sent_ = 0;
    std::vector<std::uint64_t> sent_per_flush_;
};

// Errors of requests about windows that another client may destroy at any time are expected:
// they are counted, not fatal.
void InstallErrorHandlers();
unsigned long ErrorCount();

} // namespace hostwin::x11
