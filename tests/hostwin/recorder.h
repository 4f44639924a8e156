// A window class whose procedure records each message it gets, for checks of order.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace recorder {

struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

std::vector<Entry> &Log();
// Messages of one kind, in order.
std::vector<Entry> Only(UINT message);
std::vector<UINT> MessagesOf(HWND hwnd);

// A per-message reaction; returning true means "handled, result set".
using Reaction = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT &)>;
void React(Reaction reaction);

// Registers a class with the recording procedure (every other message: DefWindowProcA).
ATOM Register(const char *name, UINT style = 0, HBRUSH background = nullptr,
              HCURSOR cursor = nullptr);
HWND Create(const char *cls, const char *title, DWORD style, int x, int y, int w, int h,
            HWND parent = nullptr, DWORD exstyle = 0);

// Runs GetMessageA/TranslateMessage/DispatchMessageA until WM_QUIT; gives its wParam.
WPARAM Loop();

} // namespace recorder
