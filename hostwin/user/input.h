// The cursor and the keyboard as the window manager sees them.
#pragma once

#include "user/window.h"

#include <windows.h>

namespace hostwin::user {

POINT CursorPosition();
// Moves the cursor and tells the window under it (WM_SETCURSOR, then WM_MOUSEMOVE).
void MoveCursor(int x, int y, bool always_notify);
// The deepest visible window of this process under a screen point, or null.
std::shared_ptr<Window> WindowAt(POINT screen);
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
