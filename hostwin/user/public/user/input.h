// The cursor and the keyboard as the window manager sees them.
#pragma once

#include "user/window.h"

#include <windows.h>

namespace hostwin::user {

POINT CursorPosition();
// Moves the cursor and tells the window under it (WM_SETCURSOR, then WM_MOUSEMOVE).
void MoveCursor(int x, int y, bool always_notify);
// The window that takes the mouse at a screen point: the deepest visible, enabled window of
// this process there whose answer to WM_NCHITTEST is not HTTRANSPARENT (a transparent one lets
// the point through to the window beneath it in the same thread), with that answer. A disabled
// child lets the point through to its parent; a disabled top-level window answers HTERROR.
struct Hit {
    std::shared_ptr<Window> window;
    LRESULT code = HTNOWHERE;
};
Hit HitTest(POINT screen);
// Posts the mouse message a hit gets: the client form with client coordinates for HTCLIENT,
// the non-client form with screen coordinates and the hit code otherwise, nothing for HTERROR.
// `client_message` is one of WM_MOUSEMOVE .. WM_MBUTTONDBLCLK.
void PostMouseMessage(const Hit &hit, UINT client_message, POINT screen);
// The window that takes every mouse message while it holds the capture (a dropped list, a
// dragged scroll box), wherever the pointer is; null when none does.
std::shared_ptr<Window> MouseCapture();
// Gives the capture to `window` (null: to none); the window that loses it hears
// WM_CAPTURECHANGED.
void SetMouseCapture(HWND window);
// The character TranslateMessage makes of a key with the current shift state, or -1.
int CharacterFor(UINT vk);
bool KeyIsDown(UINT vk);

// Focus and activation (user/focus.cpp).
void Activate(const std::shared_ptr<Window> &window);
void ForgetFocus(const Window &dying);
// Activates this process's window that another process made the foreground window.
void SyncForeground();
std::shared_ptr<Window> KeyboardTarget();

} // namespace hostwin::user

namespace hostwin::user {
int CursorDisplayCount();
// MK_ flags of the buttons and keys held now.
WPARAM MouseKeyState();
} // namespace hostwin::user
