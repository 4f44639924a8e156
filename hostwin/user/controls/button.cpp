// BUTTON: push buttons (the default one drawn with a heavier frame), check boxes, radio
// buttons and group boxes. A click is a press and a release over the button, the space bar
// pressed and released while it has the focus, BM_CLICK, or its mnemonic in a dialog.
#include "user/controls/controls.h"
#include "user/controls/draw.h"

#include "user/dialog_manager.h"
#include "user/window.h"

#include <map>

namespace hostwin::user::controls {

namespace {

struct ButtonState {
    bool pressed = false; // held down by the mouse or the space bar
    bool focused = false;
    UINT check = BST_UNCHECKED;
};

std::map<std::uint32_t, ButtonState> &States() {
    static auto *states = new std::map<std::uint32_t, ButtonState>();
    return *states;
}

DWORD TypeOf(const Window &window) {
    return window.style & BS_TYPEMASK;
}

bool IsPushButton(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The automatic kinds change their own state before telling the parent.
void Clicked(HWND hwnd) {
    auto window = Lookup(hwnd);
    if (!window || (window->style & WS_DISABLED))
        return;
    auto &s = States()[window->handle];
    switch (TypeOf(*window)) {
    case BS_AUTOCHECKBOX:
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Repaint(hwnd);
        break;
    case BS_AUTO3STATE:
        s.check = (s.check + 1) % 3;
        Repaint(hwnd);
        break;
    case BS_AUTORADIOBUTTON:
        if (auto parent = LocalParent(*window)) {
            for (HWND other = GetNextDlgGroupItem(parent->Hwnd(), hwnd, FALSE);
                 other && other != hwnd;
                 other = GetNextDlgGroupItem(parent->Hwnd(), other, FALSE)) {
                auto o = Lookup(other);
                if (o && o->cls == window->cls && TypeOf(*o) == BS_AUTORADIOBUTTON) {
                    States()[o->handle].check = BST_UNCHECKED;
                    Repaint(other);
                }
            }
        }
        s.check = BST_CHECKED;
        Repaint(hwnd);
        break;
    default:
        break;
    }
    Notify(hwnd, BN_CLICKED);
}

void SetPressed(HWND hwnd, bool pressed) {
    auto window = Lookup(hwnd);
    if (!window)
        return;
    auto &s = States()[window->handle];
    if (s.pressed != pressed) {
        s.pressed = pressed;
        Repaint(hwnd);
    }
}

bool Inside(const Window &window, LPARAM lparam) {
    const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    return x >= 0 && y >= 0 && x < window.Width() && y < window.Height();
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (auto window = Lookup(hwnd)) {
        const auto &s = States()[window->handle];
        const RECT r{0, 0, window->Width(), window->Height()};
        const DWORD type = TypeOf(*window);
        const COLORREF ink = (window->style & WS_DISABLED) ? kGrayInk : kInk;
        const std::string &text = window->title;
        const int text_top = std::max(0, (r.bottom - kLineHeight) / 2);
        Fill(dc, r, kFace);
        if (IsPushButton(type)) {
            Frame(dc, r, kInk, type == BS_DEFPUSHBUTTON ? 2 : 1);
            if (s.pressed)
                Frame(dc, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, kGrayInk);
            const int width = TextWidth(text, true);
            const int x = std::max(0, (r.right - width) / 2) + (s.pressed ? 1 : 0);
            TextBlocks(dc, x, text_top + (s.pressed ? 1 : 0), r.right, text, ink, true);
            if (s.focused)
                Frame(dc, {x - 2, text_top, x + width + 2, text_top + kLineHeight}, kGrayInk);
        } else if (type == BS_GROUPBOX) {
            Frame(dc, {r.left, r.top + kLineHeight / 2, r.right, r.bottom}, kGrayInk);
            Fill(dc, {8, 0, 8 + TextWidth(text, true) + 4, kLineHeight}, kFace);
            TextBlocks(dc, 10, 0, r.right, text, ink, true);
        } else {
            const int box = 12;
            const RECT mark{0, (r.bottom - box) / 2, box, (r.bottom - box) / 2 + box};
            Fill(dc, mark, kWindow);
            Frame(dc, mark, kInk);
            if (s.check != BST_UNCHECKED)
                Fill(dc, {mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3},
                     s.check == BST_CHECKED ? kInk : kGrayInk);
            TextBlocks(dc, box + 4, text_top, r.right, text, ink, true);
            if (s.focused)
                Frame(dc,
                      {box + 2, text_top, box + 6 + TextWidth(text, true), text_top + kLineHeight},
                      kGrayInk);
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT DialogCode(const Window &window) {
    const DWORD type = TypeOf(window);
    if (type == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(type))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX)
        return DLGC_STATIC;
    return DLGC_BUTTON;
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    switch (message) {
    case WM_CREATE:
        States()[window->handle] = ButtonState{};
        return 0;
    case WM_NCDESTROY:
        States().erase(window->handle);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
        return DialogCode(*window);
    case WM_NCHITTEST:
        return TypeOf(*window) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (TypeOf(*window) == BS_GROUPBOX || (window->style & WS_DISABLED))
            return 0;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_LBUTTONUP: {
        const bool was_pressed = States()[window->handle].pressed;
        SetPressed(hwnd, false);
        if (was_pressed && Inside(*window, lparam))
            Clicked(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam == VK_SPACE)
            SetPressed(hwnd, true);
        return 0;
    case WM_KEYUP:
        if (wparam == VK_SPACE && States()[window->handle].pressed) {
            SetPressed(hwnd, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_CHAR:
        return 0; // the space bar works through its key messages
    case BM_CLICK:
        // As a press and release of the mouse button: the button takes the focus first.
        if (!(window->style & WS_DISABLED) && TypeOf(*window) != BS_GROUPBOX) {
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            Clicked(hwnd);
        }
        return 0;
    case BM_GETCHECK:
        return States()[window->handle].check;
    case BM_SETCHECK:
        States()[window->handle].check = static_cast<UINT>(wparam) & 3;
        Repaint(hwnd);
        return 0;
    case BM_GETSTATE: {
        const auto &s = States()[window->handle];
        return s.check | (s.pressed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        SetPressed(hwnd, wparam != 0);
        return 0;
    case BM_SETSTYLE:
        window->style = (window->style & ~0xFFFFu) | (static_cast<DWORD>(wparam) & 0xFFFFu);
        if (lparam)
            Repaint(hwnd);
        return 0;
    case WM_SETFOCUS:
        States()[window->handle].focused = true;
        dialog::NoteFocus(hwnd);
        Repaint(hwnd);
        return 0;
    case WM_KILLFOCUS:
        States()[window->handle].focused = false;
        States()[window->handle].pressed = false;
        Repaint(hwnd);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        const LRESULT result =
            message == WM_SETTEXT ? DefWindowProcA(hwnd, message, wparam, lparam) : 0;
        Repaint(hwnd);
        return result;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace hostwin::user::controls
