// The Wayland driver's own state; only the driver's files include the protocols' headers.
#pragma once

#include "drivers/driver.h"
#include "keysyms/composer.h"
#include "wayland/wayland_buffers.h"

#include "layer-shell-client-protocol.h"
#include "xdg-output-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace hostwin::wayland {

struct Output {
    wl_output *proxy = nullptr;
    zxdg_output_v1 *logical = nullptr; // tells where the output lies in the layout
    std::uint32_t name = 0;            // the registry's name of the global
    int x = 0, y = 0;                  // in the compositor's layout (logical pixels)
    int width = 0, height = 0;         // the current mode: device pixels
    int scale = 1;
    RECT device{}; // where it lies on the runtime's screen, in device pixels
};

struct NativeEntry;

// One surface that shows a window, or its part on one output.
struct Surface {
    NativeEntry *window = nullptr;
    wl_surface *surface = nullptr;
    zwlr_layer_surface_v1 *layer = nullptr;
    xdg_surface *xdg = nullptr;
    xdg_toplevel *toplevel = nullptr;
    xdg_popup *popup = nullptr;
    Output *output = nullptr; // the output it covers, for the parts of a full-screen window
    RECT part{};              // what of the window it shows, in the window's pixels
    int scale = 1;            // device pixels to a logical one
    bool configured = false;
    int width = 0, height = 0; // the size its buffers have, in device pixels
    std::unique_ptr<ShmBuffer> buffers[2];
    driver::DamageList unsent; // changed since its last commit, in its buffer's pixels
};

struct NativeEntry {
    driver::NativeWindow id = 0;
    driver::WindowState state;
    driver::Framebuffer *pixels = nullptr;
    bool full_screen = false;      // a topmost pop-up over the whole screen: the saver
    bool over_full_screen = false; // owned by such a window (or by one of these): above it
    std::vector<std::unique_ptr<Surface>> surfaces;
};

class WaylandDriver final : public driver::Driver {
  public:
    explicit WaylandDriver(wl_display *display);
    ~WaylandDriver() override;
    // Binds the globals and learns the outputs; false with the reason when the compositor
    // lacks what the driver needs.
    bool Start(std::string &why);

    const char *Name() const override {
        return "wayland";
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

    // --- for the listeners ---------------------------------------------------------------
    void Global(wl_registry *registry, std::uint32_t name, const char *interface,
                std::uint32_t version);
    void GlobalRemoved(std::uint32_t name);
    void OutputsChanged();
    void WatchLayout(Output &output);
    void SeatCapabilities(std::uint32_t capabilities);
    void Keymap(std::uint32_t format, int fd, std::uint32_t size);
    void KeyboardEnter(wl_surface *surface);
    void KeyboardLeave(wl_surface *surface);
    void Key(std::uint32_t key, bool down);
    void Modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group);
    void RepeatInfo(std::int32_t rate, std::int32_t delay);
    void PointerEnter(std::uint32_t serial, wl_surface *surface, double x, double y);
    void PointerLeave(wl_surface *surface);
    void PointerMotion(double x, double y);
    void PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool down);
    void PointerAxis(std::uint32_t time, std::uint32_t axis, double value);
    void PointerAxisDiscrete(std::uint32_t axis, std::int32_t discrete);
    void PointerFrame();
    void Configured(Surface &surface, std::uint32_t serial, int width, int height);
    void Closed(Surface &surface);
    void InputSerial(std::uint32_t serial) {
        last_serial_ = serial;
    }

    wl_display *display_;
    wl_registry *registry_ = nullptr;
    wl_compositor *compositor_ = nullptr;
    wl_shm *shm_ = nullptr;
    xdg_wm_base *wm_base_ = nullptr;
    zwlr_layer_shell_v1 *layer_shell_ = nullptr;
    zxdg_output_manager_v1 *output_manager_ = nullptr;
    wl_seat *seat_ = nullptr;

  private:
    // Reads what the compositor sent without waiting (or up to `timeout_ms`, -1 for ever),
    // and handles it; the end of the connection ends the process.
    void Pump(int timeout_ms);
    [[noreturn]] void Lost();
    void Push(driver::InputEvent event);
    void RepeatDue(std::uint64_t now);
    NativeEntry *Find(driver::NativeWindow window);
    Surface *FindSurface(wl_surface *surface);
    void Show(NativeEntry &entry);
    void Hide(NativeEntry &entry);
    std::unique_ptr<Surface> NewSurface(NativeEntry &entry);
    void MakeFullScreenPart(NativeEntry &entry, Output &output);
    void MakeOverlay(NativeEntry &entry);
    void MakeToplevel(NativeEntry &entry);
    void MakePopup(NativeEntry &entry, Surface &parent);
    void SetNames(NativeEntry &entry);
    void Present(Surface &surface);
    // Where a point of a surface (logical pixels from its corner) lies on the runtime's screen.
    POINT ScreenPoint(const Surface &surface, double x, double y) const;
    void HideCursor();

    std::map<std::uint32_t, std::unique_ptr<Output>> outputs_;
    std::map<driver::NativeWindow, std::unique_ptr<NativeEntry>> windows_;
    driver::NativeWindow next_id_ = 1;
    RECT screen_{}; // all outputs, in device pixels
    bool no_layer_shell_ = false;

    wl_keyboard *keyboard_ = nullptr;
    wl_pointer *pointer_ = nullptr;
    xkb_context *xkb_ = nullptr;
    xkb_keymap *keymap_ = nullptr;
    xkb_state *xkb_state_ = nullptr;
    keysyms::Composer composer_;
    std::int32_t repeat_rate_ = 25, repeat_delay_ = 600;
    std::optional<std::uint32_t> repeating_; // the evdev code of the key that repeats
    std::uint64_t next_repeat_ = 0;

    Surface *pointer_surface_ = nullptr;
    std::uint32_t pointer_serial_ = 0;
    std::uint32_t last_serial_ = 0;
    std::optional<POINT> pointer_at_; // where the last pointer event put it
    struct {
        double value = 0; // the vertical axis's distance in this frame
        int notches = 0;  // and its notches, when the device tells them
        std::uint32_t time = 0;
    } wheel_;
    // The saver's parts are told where the pointer is only once it is over them; the runtime
    // has guessed the screen's centre by then, and its moves are measured from there.
    std::optional<POINT> full_screen_offset_;
    bool pointer_visible_ = true;

    std::deque<driver::InputEvent> events_;
    std::uint64_t last_read_ = 0; // when the connection was last read
};

} // namespace hostwin::wayland
