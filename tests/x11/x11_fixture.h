// The programs as a user at an X desktop meets them: a private X server started for the test,
// the built programs run as child processes on it, real input through XTest, and the screen
// read back from the server.
#pragma once

// Before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "child_process.h"
#include "private_x_server.h"
#include "runtime_home.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace x11_test {

using child_process::NowMs;
using child_process::Process;
using child_process::WaitUntil;
using runtime_home::Home;

// A private Xvfb, and the test's own connection to it.
class XServer {
  public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool Ok() const {
        return display_ != nullptr;
    }
    const std::string &Name() const {
        return server_.Name();
    }
    Display *X() const {
        return display_;
    }
    ::Window Root() const;

  private:
    private_x::Server server_;
    Display *display_ = nullptr;
};

// openbox on that server, with a configuration home of its own.
class WindowManager {
  public:
    WindowManager(const XServer &server, const std::string &config_home);
    // The manager has taken a window of the test into a frame of its own: it has finished
    // starting. (It announces itself on the root window before it is ready to manage.)
    bool WaitUntilManaging();
    bool Running();

  private:
    const XServer &server_;
    std::unique_ptr<Process> process_;
};

// The window manager put the window into a frame of its own.
bool Reparented(Display *display, ::Window window);

// --- the screen ----------------------------------------------------------------------------
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// 0x00RRGGBB pixels of part of the screen, top row first.
struct Capture {
    Area area;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { // screen coordinates
        return pixels[static_cast<std::size_t>(y - area.y) * area.width + (x - area.x)];
    }
};
Capture CaptureScreen(Display *display, const Area &area);
Capture CaptureScreen(Display *display); // the whole screen

// --- windows -------------------------------------------------------------------------------
struct WindowInfo {
    ::Window id = 0;
    std::string name;     // WM_NAME
    std::string net_name; // _NET_WM_NAME
    std::string res_name, res_class;
    pid_t pid = 0; // _NET_WM_PID
    bool viewable = false;
    bool override_redirect = false;
    Area on_screen;
};
WindowInfo Describe(Display *display, ::Window window);
// The first window anywhere under the root (frames of a window manager included) whose
// WM_CLASS class is `res_class` and, when given, whose WM_NAME is `name` and whose _NET_WM_PID
// is `pid`; 0 when none.
::Window FindWindow(Display *display, const std::string &res_class, const char *name = nullptr,
                    pid_t pid = 0);
// All such windows, in the order of the stack (the bottom one first).
std::vector<::Window> FindWindows(Display *display, const std::string &res_class,
                                  const char *name = nullptr, pid_t pid = 0);
// Whether the top-level window (or the frame) holding `upper` is above the one holding `lower`.
bool StackedAbove(Display *display, ::Window upper, ::Window lower);
// Waits until such a window is viewable. A window of a process that has just ended may still
// be on the screen for a moment: naming the process tells a new window from it.
::Window WaitForWindow(Display *display, const std::string &res_class, const char *name = nullptr,
                       pid_t pid = 0);
// Sends the window manager's close request (WM_DELETE_WINDOW) to a window.
void SendCloseBox(Display *display, ::Window window);

// --- input through XTest -------------------------------------------------------------------
void PressKey(Display *display, unsigned long keysym); // down and up
void KeyDown(Display *display, unsigned long keysym);
void KeyUp(Display *display, unsigned long keysym);
void TypeText(Display *display, const std::string &text); // digits and lower-case letters
void Click(Display *display, unsigned button); // Button4 and Button5 turn the wheel a notch
void ButtonDown(Display *display, unsigned button);
void ButtonUp(Display *display, unsigned button);
void MovePointer(Display *display, int x, int y);

// --- grabs and the cursor ------------------------------------------------------------------
// Whether this client could take the keyboard or the pointer now (taken back at once).
int TryGrabKeyboard(Display *display);
int TryGrabPointer(Display *display);
// Whether the cursor on the screen now has no visible pixel.
bool CursorInvisible(Display *display);

// --- the runtime's files -------------------------------------------------------------------
// Runs one of the built programs on `server` with `home` as its runtime home, and `extra`
// variables.
std::unique_ptr<Process> Start(const XServer &server, const Home &home, const std::string &binary,
                               const std::vector<std::string> &args, const std::string &log_name,
                               const std::map<std::string, std::string> &extra = {});

// --- velmora's test picture ----------------------------------------------------------------
// A small picture whose neighbouring pixels all differ and none is black or white.
constexpr int kPictureWidth = 7, kPictureHeight = 5;
std::uint32_t PictureColour(int x, int y);
std::vector<std::uint8_t> PictureBmp(); // 24 bits a pixel, bottom row first
// Puts the picture (or the file `bmp`) at c:\pictures\test.bmp and velmora.ini naming it
// with `speed` ms a step.
void InstallPicture(const Home &home, int speed);
void InstallPicture(const Home &home, int speed, const std::vector<std::uint8_t> &bmp);

struct Point {
    int x, y;
};
// 0x00RRGGBB pixels, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};
// Where `image` lies in `capture`, exactly as given and with only black around it (black
// pixels of the image are told from the black around only by where the others lie). An
// image without a pixel that is not black is never found.
std::optional<Point> FindImage(const Capture &capture, const Image &image);
// Where the picture lies in `capture`, exactly as drawn and with only black around it.
std::optional<Point> FindPicture(const Capture &capture);

} // namespace x11_test
