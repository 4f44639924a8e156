// What the user's layout typed with the key presses posted and not yet translated, so that
// TranslateMessage makes the layout's characters of them rather than a US keyboard's.
#pragma once

#include "drivers/driver.h"

#include <windows.h>

#include <optional>

namespace hostwin::user {

void RememberTyped(HWND hwnd, WPARAM vk, LPARAM lparam, const driver::Typed &typed);
// What was typed with the key message, once; none for a key that no layout typed (a script's,
// or one a program posted itself).
std::optional<driver::Typed> TakeTyped(const MSG &msg);

} // namespace hostwin::user
