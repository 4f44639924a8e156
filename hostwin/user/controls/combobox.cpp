// COMBOBOX in its drop-down-list form: a field that shows the selected item, with its arrow
// button. Closed, the arrow keys, Home, End and a typed first letter change the selection,
// each change telling the parent CBN_SELCHANGE; the window text is the selected item's text.
#include "user/controls/controls.h"
#include "user/controls/draw.h"
#include "user/controls/item_list.h"

#include "user/dialog_manager.h"
#include "user/window.h"

#include <algorithm>
#include <map>

namespace hostwin::user::controls {

namespace {

struct ComboState {
    ItemList list;
    bool focused = false;
};

std::map<std::uint32_t, ComboState> &States() {
    static auto *states = new std::map<std::uint32_t, ComboState>();
    return *states;
}

// The list-box message a combo-box message stands for; 0 for none.
UINT AsListMessage(UINT message) {
    switch (message) {
    case CB_ADDSTRING:
        return LB_ADDSTRING;
    case CB_DELETESTRING:
        return LB_DELETESTRING;
    case CB_GETCOUNT:
        return LB_GETCOUNT;
    case CB_GETCURSEL:
        return LB_GETCURSEL;
    case CB_GETLBTEXT:
        return LB_GETTEXT;
    case CB_GETLBTEXTLEN:
        return LB_GETTEXTLEN;
    case CB_INSERTSTRING:
        return LB_INSERTSTRING;
    case CB_RESETCONTENT:
        return LB_RESETCONTENT;
    case CB_FINDSTRING:
        return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT:
        return LB_FINDSTRINGEXACT;
    case CB_SELECTSTRING:
        return LB_SELECTSTRING;
    case CB_SETCURSEL:
        return LB_SETCURSEL;
    case CB_GETITEMDATA:
        return LB_GETITEMDATA;
    case CB_SETITEMDATA:
        return LB_SETITEMDATA;
    default:
        return 0;
    }
}

// The window text follows the selection.
void ShowSelection(HWND hwnd, const ItemList &list) {
    const std::string text =
        list.Valid(static_cast<WPARAM>(list.selected)) ? list.items[list.selected].text : "";
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Select(HWND hwnd, int index) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = States()[w->handle];
    if (s.list.Count() == 0)
        return;
    index = std::clamp(index, 0, s.list.Count() - 1);
    if (index == s.list.selected)
        return;
    s.list.selected = index;
    ShowSelection(hwnd, s.list);
    Notify(hwnd, CBN_SELCHANGE);
}

// The closed field is one line high whatever height the template gave the drop-down.
void FitHeight(HWND hwnd) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    RECT r = w->rect;
    r.bottom = r.top + LineHeight(hwnd) + 8;
    if (r.bottom != w->rect.bottom)
        MoveTo(w, r, SIZE_RESTORED);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (auto w = Lookup(hwnd)) {
        const auto &s = States()[w->handle];
        const RECT r{0, 0, w->Width(), w->Height()};
        const bool enabled = !(w->style & WS_DISABLED);
        Fill(dc, r, enabled ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
        SunkenEdge(dc, r);
        const int arrow = std::max(4, r.bottom - 4);
        const RECT button{r.right - 2 - arrow, 2, r.right - 2, r.bottom - 2};
        Fill(dc, button, Sys(COLOR_BTNFACE));
        RaisedEdge(dc, button);
        // The arrow: a small triangle pointing down, in the button's middle.
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        for (int i = 0; i < 4; ++i)
            Fill(dc, {cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i},
                 enabled ? Sys(COLOR_BTNTEXT) : Sys(COLOR_GRAYTEXT));
        const RECT field{3, 3, button.left - 1, r.bottom - 3};
        if (s.focused)
            Fill(dc, field, Sys(COLOR_HIGHLIGHT));
        Text(dc, hwnd, {field.left + 1, field.top, field.right, field.bottom}, w->title,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
             !enabled    ? Sys(COLOR_GRAYTEXT)
             : s.focused ? Sys(COLOR_HIGHLIGHTTEXT)
                         : Sys(COLOR_WINDOWTEXT));
        if (s.focused)
            FocusRect(dc, field);
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    if (LRESULT result = 0; FontMessage(hwnd, message, wparam, lparam, result)) {
        if (message == WM_SETFONT)
            FitHeight(hwnd);
        return result;
    }
    if (const UINT lb = AsListMessage(message)) {
        auto &s = States()[window->handle];
        bool changed = false;
        const int before = s.list.selected;
        LRESULT result =
            ListMessage(s.list, lb, wparam, lparam, (window->style & CBS_SORT) != 0, changed);
        if (s.list.selected != before || changed)
            ShowSelection(hwnd, s.list);
        return result == LB_ERRSPACE ? CB_ERRSPACE : result;
    }
    switch (message) {
    case WM_CREATE:
        States()[window->handle] = ComboState{};
        FitHeight(hwnd);
        return 0;
    case WM_NCDESTROY:
        States().erase(window->handle);
        ForgetFont(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_GETDROPPEDSTATE:
    case CB_SHOWDROPDOWN:
        return FALSE;
    case WM_SETTEXT:
        return CB_ERR; // a drop-down list shows only its items
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        return 0;
    case WM_KEYDOWN: {
        const int at = States()[window->handle].list.selected;
        switch (wparam) {
        case VK_UP:
        case VK_LEFT:
            Select(hwnd, at - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            Select(hwnd, at + 1);
            break;
        case VK_HOME:
            Select(hwnd, 0);
            break;
        case VK_END:
            Select(hwnd, States()[window->handle].list.Count() - 1);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_CHAR: {
        const char c = static_cast<char>(wparam & 0xFF);
        if (static_cast<unsigned char>(c) < 0x20)
            return 0;
        const auto &list = States()[window->handle].list;
        const int found = list.Find(std::string_view(&c, 1), list.selected, false);
        if (found >= 0)
            Select(hwnd, found);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        States()[window->handle].focused = message == WM_SETFOCUS;
        if (message == WM_SETFOCUS)
            dialog::NoteFocus(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, message == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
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
