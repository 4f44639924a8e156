// BUTTON: push buttons (the default one drawn with a heavier frame), check boxes, radio
// buttons and group boxes. A click is a press and a release over the button, the space bar
// pressed and released while it has the focus, BM_CLICK, or its mnemonic in a dialog.
#include "controls/control_state.h"
#include "controls/controls.h"
#include "controls/draw.h"

#include "dialog_manager.h"
#include "user/window.h"

namespace hostwin::user::controls {

namespace {

// Serves several kinds of button with one window procedure, the low style bits choosing the
// behaviour at each step. ButtonProc changes the per-window state it gets through StateOf and asks
// for a repaint; Paint later draws from that state, the style and the title. Mouse release, space
// release and BM_CLICK meet in Clicked, which updates the automatic kinds before notifying the
// parent. The state is reset at WM_CREATE and freed at WM_NCDESTROY.
struct ButtonState {
    bool pressed = false; // held down by the mouse or the space bar
    bool focused = false;
    UINT check = BST_UNCHECKED;
};

// Read from the live style on each call, so a BM_SETSTYLE takes effect with no stored copy to
// update.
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
    auto &s = StateOf<ButtonState>(*window);
    switch (TypeOf(*window)) {
    case BS_AUTOCHECKBOX:
        // An indeterminate box becomes checked here, as an unchecked one does.
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Repaint(hwnd);
        break;
    case BS_AUTO3STATE:
        // The three states are 0, 1 and 2, so a checked box (1) becomes indeterminate (2), and
        // that one (2 + 1) % 3 = 0, unchecked.
        s.check = (s.check + 1) % 3;
        Repaint(hwnd);
        break;
    case BS_AUTORADIOBUTTON:
        if (auto parent = LocalParent(*window)) {
            for (HWND other = GetNextDlgGroupItem(parent->Hwnd(), hwnd, FALSE);
                 other && other != hwnd;
                 other = GetNextDlgGroupItem(parent->Hwnd(), other, FALSE)) {
                auto o = Lookup(other);
                // The class test must come before StateOf: asking for a ButtonState on another
                // control's window would replace that control's own state with a fresh one.
                if (o && o->cls == window->cls && TypeOf(*o) == BS_AUTORADIOBUTTON) {
                    StateOf<ButtonState>(*o).check = BST_UNCHECKED;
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
    // Kept last: the parent may destroy the button while handling this, which frees the state that
    // s refers to. The kinds without automatic behaviour arrive here with their check unchanged.
    Notify(hwnd, BN_CLICKED);
}

void SetPressed(HWND hwnd, bool pressed) {
    auto window = Lookup(hwnd);
    if (!window)
        return;
    auto &s = StateOf<ButtonState>(*window);
    // Holding the space bar repeats WM_KEYDOWN; only a real change causes a repaint.
    if (s.pressed != pressed) {
        s.pressed = pressed;
        Repaint(hwnd);
    }
}

bool Inside(const Window &window, LPARAM lparam) {
    const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    // The coordinates are signed, so a point left of or above the button is negative. The far
    // edges are outside: a width of 75 accepts x from 0 to 74.
    return x >= 0 && y >= 0 && x < window.Width() && y < window.Height();
}

// The check box's tick: seven columns of three pixels, down to the third and up from there.
void Tick(HDC dc, int left, int top, COLORREF color) {
    for (int i = 0; i < 7; ++i) {
        // Counted from top, the columns start at rows 2, 3, 4, then 3, 2, 1, 0.
        const int row = top + (i <= 2 ? 2 + i : 6 - i);
        Fill(dc, {left + i, row, left + i + 1, row + 3}, color);
    }
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (auto window = Lookup(hwnd)) {
        const auto &s = StateOf<ButtonState>(*window);
        RECT r{0, 0, window->Width(), window->Height()};
        const DWORD type = TypeOf(*window);
        const bool disabled = (window->style & WS_DISABLED) != 0;
        const std::string &text = window->title;
        const COLORREF face = Sys(COLOR_BTNFACE);
        const COLORREF ink = Sys(COLOR_BTNTEXT);
        Fill(dc, r, face);
        if (IsPushButton(type)) {
            if (type == BS_DEFPUSHBUTTON) {
                Frame(dc, r, Sys(COLOR_WINDOWFRAME));
                // Shrinking r moves the edge, caption and focus rectangle inside the heavier
                // frame.
                r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            }
            if (s.pressed)
                Frame(dc, r, Sys(COLOR_BTNSHADOW));
            else
                RaisedEdge(dc, r);
            RECT caption{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
            if (s.pressed)
                OffsetRect(&caption, 1, 1);
            Text(dc, hwnd, caption, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, ink, disabled);
            if (s.focused)
                FocusRect(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
        } else if (type == BS_GROUPBOX) {
            // The frame starts half a line down so that its top edge runs behind the middle of the
            // caption: with a 16-pixel line, at row 8.
            const int line = LineHeight(hwnd);
            const RECT frame{r.left, r.top + line / 2, r.right, r.bottom};
            // An etched frame: a shadow line with a highlight beside it.
            Frame(dc, {frame.left + 1, frame.top + 1, frame.right, frame.bottom},
                  Sys(COLOR_BTNHIGHLIGHT));
            // Drawn second, so the shadow covers the highlight where the two frames cross.
            Frame(dc, {frame.left, frame.top, frame.right - 1, frame.bottom - 1},
                  Sys(COLOR_BTNSHADOW));
            const SIZE size = Measure(hwnd, text, DT_SINGLELINE);
            if (!text.empty()) {
                // Has to follow both frames, as it wipes out the part of the top edge behind the
                // caption, with two pixels to spare on either side of the text. Without a caption
                // the edge stays unbroken.
                Fill(dc, {8, 0, 8 + size.cx + 4, line}, face);
                Text(dc, hwnd, {10, 0, r.right, line}, text, DT_SINGLELINE, ink, disabled);
            }
        } else {
            const int box = 13;
            // Centres the box vertically: in a button 21 high it spans rows 4 to 17.
            const RECT mark{0, (r.bottom - box) / 2, box, (r.bottom - box) / 2 + box};
            SunkenEdge(dc, mark);
            Fill(dc, {mark.left + 2, mark.top + 2, mark.right - 2, mark.bottom - 2},
                 disabled || s.pressed ? face : Sys(COLOR_WINDOW));
            if (s.check != BST_UNCHECKED) {
                // An indeterminate mark has the same shape as a checked one but is grey.
                const COLORREF tick = s.check == BST_CHECKED && !disabled ? ink : kGrayInk;
                if (IsRadio(type))
                    Fill(dc, {mark.left + 4, mark.top + 4, mark.right - 4, mark.bottom - 4}, tick);
                else
                    Tick(dc, mark.left + 3, mark.top + 3, tick);
            }
            const SIZE size = Measure(hwnd, text, DT_SINGLELINE);
            const int left = box + 4;
            const int top = (r.bottom - size.cy) / 2;
            Text(dc, hwnd, {left, 0, r.right, r.bottom}, text, DT_SINGLELINE | DT_VCENTER, ink,
                 disabled);
            if (s.focused && !text.empty())
                FocusRect(
                    dc, {left - 1, top, std::min<int>(r.right, left + size.cx + 1), top + size.cy});
        }
    }
    // Outside the lookup, so that each successful BeginPaint is matched even when no window is
    // found.
    EndPaint(hwnd, &ps);
}

// The dialog manager learns from this answer which push button is the default and which could
// become it; a group box answers as static text does.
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
    if (LRESULT result = 0; FontMessage(hwnd, message, wparam, lparam, result))
        return result;
    switch (message) {
    case WM_CREATE:
        StateOf<ButtonState>(*window) = ButtonState{};
        return 0;
    case WM_NCDESTROY:
        FreeState(*window);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
        return DialogCode(*window);
    case WM_NCHITTEST:
        // Lets the mouse through to the controls a group box surrounds.
        return TypeOf(*window) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so rapid clicking loses none.
    case WM_LBUTTONDBLCLK:
        if (TypeOf(*window) == BS_GROUPBOX || (window->style & WS_DISABLED))
            return 0;
        // Changing the focus runs other handlers, which may destroy this button; SetPressed looks
        // the handle up again and does nothing if it is gone.
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_LBUTTONUP: {
        // Read before SetPressed clears it. A release with no press on this button behind it must
        // not click.
        const bool was_pressed = StateOf<ButtonState>(*window).pressed;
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
        // Losing the focus clears the press, so letting go of the space bar after that does not
        // click.
        if (wparam == VK_SPACE && StateOf<ButtonState>(*window).pressed) {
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
        return StateOf<ButtonState>(*window).check;
    case BM_SETCHECK:
        StateOf<ButtonState>(*window).check = static_cast<UINT>(wparam) & 3;
        Repaint(hwnd);
        return 0;
    case BM_GETSTATE: {
        const auto &s = StateOf<ButtonState>(*window);
        // The check sits in the low two bits, below the flags: checked and focused gives 1 | 8 =
        // 9.
        return s.check | (s.pressed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        SetPressed(hwnd, wparam != 0);
        return 0;
    case BM_SETSTYLE:
        // Button styles occupy the low 16 bits; the window styles above them, WS_DISABLED among
        // them, are kept.
        window->style = (window->style & ~0xFFFFu) | (static_cast<DWORD>(wparam) & 0xFFFFu);
        if (lparam)
            Repaint(hwnd);
        return 0;
    case WM_SETFOCUS:
        StateOf<ButtonState>(*window).focused = true;
        dialog::NoteFocus(hwnd);
        Repaint(hwnd);
        return 0;
    case WM_KILLFOCUS:
        StateOf<ButtonState>(*window).focused = false;
        StateOf<ButtonState>(*window).pressed = false;
        Repaint(hwnd);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The new title must be stored before the repaint. WM_ENABLE stores nothing here, but the
        // greyed look depends on it.
        const LRESULT result =
            message == WM_SETTEXT ? DefWindowProcA(hwnd, message, wparam, lparam) : 0;
        Repaint(hwnd);
        return result;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint fills the whole area itself.
        return 1;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace hostwin::user::controls
