// COMBOBOX in its drop-down-list form: a field that shows the selected item, with its arrow
// button. Closed, the arrow keys, Home, End, a typed first letter and the wheel change the
// selection, each change telling the parent CBN_SELCHANGE; the window text is the selected
// item's text. A press on the field or its arrow, F4, Alt+Down or Alt+Up drops the list down
// below it (a pop-up of the class ComboLBox that never takes the activation and holds the
// mouse while it shows). The pointer marks an item, a click (or letting go of the press that
// dropped the list over an item) takes it; the keys move the selection itself, as on the
// platform. Enter takes the marked item; Esc, F4, Alt+Down, Alt+Up, a click anywhere outside
// the list and the focus going elsewhere close it leaving the selection as it stands.
#include "controls/control_state.h"
#include "controls/controls.h"
#include "controls/draw.h"
#include "controls/item_list.h"

#include "core/handle.h"
#include "dialog_manager.h"
#include "user/input.h"
#include "user/window.h"

#include <algorithm>
#include <optional>

namespace hostwin::user::controls {

namespace {

struct ComboState {
    ItemList list;
    bool focused = false;
    int dropped_height = 0;  // the template's height: field and list together
    std::uint32_t popup = 0; // the dropped list, while it shows
    int hot = -1;            // the item the dropped list marks
    int wheel = 0;           // wheel turns not yet worth a notch
};

constexpr int kMaxDroppedRows = 30;

// The list-box message a combo-box message stands for; 0 for none.
UINT AsListMessage(UINT message) {
    // Lets one list implementation, ListMessage, serve the combo box too. CB_SHOWDROPDOWN and
    // CB_GETDROPPEDSTATE have no entry and so go on to the switch in ComboBoxProc.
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
    // Goes straight to the default procedure, because ComboBoxProc answers WM_SETTEXT with CB_ERR
    // and would store nothing.
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Select(HWND hwnd, int index) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = StateOf<ComboState>(*w);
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
    auto &s = StateOf<ComboState>(*w);
    if (s.dropped_height == 0)
        s.dropped_height = w->Height();
    r.bottom = r.top + LineHeight(hwnd) + 8;
    if (r.bottom != w->rect.bottom)
        MoveTo(w, r, SIZE_RESTORED);
}

// The state holds a handle value that is looked up on each use, so a pop-up that has already been
// destroyed counts as closed.
HWND PopupOf(const ComboState &s) {
    auto popup = LookupValue(s.popup);
    return popup ? popup->Hwnd() : nullptr;
}

// Closes the dropped list: `take` selects the marked item; otherwise the mark goes and the
// selection stays as it stands (the keys' moves kept, as the platform keeps them).
void CloseUp(HWND hwnd, bool take) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = StateOf<ComboState>(*w);
    HWND popup = PopupOf(s);
    if (!popup)
        return;
    s.popup = 0;
    if (auto held = MouseCapture(); held && held->Hwnd() == popup)
        SetMouseCapture(nullptr);
    DestroyWindow(popup);
    const int hot = s.hot;
    Notify(hwnd, take ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (take && hot >= 0)
        Select(hwnd, hot);
    Notify(hwnd, CBN_CLOSEUP);
}

void DropDown(HWND hwnd) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = StateOf<ComboState>(*w);
    if (PopupOf(s) || (w->style & WS_DISABLED))
        return;
    Notify(hwnd, CBN_DROPDOWN);
    if (!(w = Lookup(hwnd)))
        return;
    const int line = std::max(1, LineHeight(hwnd));
    const int room = std::max(1, (s.dropped_height - w->Height()) / line);
    const int rows = std::clamp(std::min(s.list.Count(), room), 1, kMaxDroppedRows);
    RECT field;
    GetWindowRect(hwnd, &field);
    const int height = rows * line + 2;
    int top = field.bottom;
    if (top + height > GetSystemMetrics(SM_CYSCREEN))
        top = std::max<int>(0, field.top - height); // no room below: above the field
    auto root = w;
    while (root->IsChild() && !root->foreign_parent)
        if (auto parent = LocalParent(*root))
            root = parent;
        else
            break;
    HWND owner = root->Hwnd();
    HWND popup =
        Create(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP,
               field.left, top, field.right - field.left, height, owner, nullptr, nullptr, nullptr);
    if (!popup)
        return;
    SetWindowLongPtrA(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
    s.popup = core::HandleValue(popup);
    s.hot = s.list.selected;
    s.list.top = std::clamp(s.list.selected - rows + 1, 0, std::max(0, s.list.Count() - rows));
    if (auto p = Lookup(popup))
        Show(p, SW_SHOWNOACTIVATE);
    SetMouseCapture(popup);
}

// Scrolls the dropped list by `rows`, its mark left where it is.
void ScrollList(HWND hwnd, int rows) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = StateOf<ComboState>(*w);
    HWND popup = PopupOf(s);
    if (!popup)
        return;
    RECT r;
    GetClientRect(popup, &r);
    const int shown = std::max(1, static_cast<int>((r.bottom - 2) / std::max(1, LineHeight(hwnd))));
    s.list.top = std::clamp(s.list.top + rows, 0, std::max(0, s.list.Count() - shown));
    InvalidateRect(popup, nullptr, TRUE);
}

// Whole wheel notches, the rest of a finer wheel's turns kept; positive is away from the user.
int Notches(ComboState &s, WPARAM wparam) {
    s.wheel += GET_WHEEL_DELTA_WPARAM(wparam);
    const int notches = s.wheel / WHEEL_DELTA;
    s.wheel -= notches * WHEEL_DELTA;
    return notches;
}

// Moves the dropped list's mark, keeping it in view.
void MoveHot(HWND hwnd, int to) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = StateOf<ComboState>(*w);
    HWND popup = PopupOf(s);
    if (!popup || s.list.Count() == 0)
        return;
    s.hot = std::clamp(to, 0, s.list.Count() - 1);
    RECT r;
    GetClientRect(popup, &r);
    const int rows = std::max(1, static_cast<int>((r.bottom - 2) / std::max(1, LineHeight(hwnd))));
    if (s.hot < s.list.top)
        s.list.top = s.hot;
    else if (s.hot >= s.list.top + rows)
        s.list.top = s.hot - rows + 1;
    InvalidateRect(popup, nullptr, TRUE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (auto w = Lookup(hwnd)) {
        const auto &s = StateOf<ComboState>(*w);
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
        auto &s = StateOf<ComboState>(*window);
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
        StateOf<ComboState>(*window) = ComboState{};
        FitHeight(hwnd);
        return 0;
    case WM_NCDESTROY:
        FreeState(*window);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
        // A dropped list takes Enter and Esc itself.
        return DLGC_WANTARROWS | DLGC_WANTCHARS |
               (PopupOf(StateOf<ComboState>(*window)) ? DLGC_WANTMESSAGE : 0);
    case CB_GETDROPPEDSTATE:
        return PopupOf(StateOf<ComboState>(*window)) ? TRUE : FALSE;
    case CB_SHOWDROPDOWN:
        if (wparam)
            DropDown(hwnd);
        else
            CloseUp(hwnd, false);
        return TRUE;
    case WM_SYSKEYDOWN:
        if (wparam == VK_DOWN || wparam == VK_UP) {
            if (PopupOf(StateOf<ComboState>(*window)))
                CloseUp(hwnd, false);
            else
                DropDown(hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_DESTROY:
        CloseUp(hwnd, false);
        return 0;
    case WM_SETTEXT:
        return CB_ERR; // a drop-down list shows only its items
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // While the list shows, the list holds the mouse: a press reaches the field only
        // when it is closed.
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        if (Lookup(hwnd) && GetFocus() == hwnd)
            DropDown(hwnd);
        return 0;
    case WM_MOUSEWHEEL: {
        auto &state = StateOf<ComboState>(*window);
        const int notches = Notches(state, wparam);
        if (notches == 0)
            return 0;
        if (PopupOf(state)) {
            UINT lines = 3;
            SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            ScrollList(hwnd, -notches * static_cast<int>(lines));
        } else if (state.list.Count() > 0) {
            Select(hwnd, std::max(0, state.list.selected - notches));
        }
        return 0;
    }
    case WM_KEYDOWN: {
        auto &state = StateOf<ComboState>(*window);
        if (wparam == VK_F4) {
            if (PopupOf(state))
                CloseUp(hwnd, false);
            else
                DropDown(hwnd);
            return 0;
        }
        if (PopupOf(state)) {
            // The keys move the selection itself, the mark with it.
            std::optional<int> to;
            switch (wparam) {
            case VK_UP:
                to = state.hot - 1;
                break;
            case VK_DOWN:
                to = state.hot + 1;
                break;
            case VK_HOME:
                to = 0;
                break;
            case VK_END:
                to = state.list.Count() - 1;
                break;
            case VK_RETURN:
                CloseUp(hwnd, true);
                break;
            case VK_ESCAPE:
                CloseUp(hwnd, false);
                break;
            default:
                break;
            }
            if (to) {
                MoveHot(hwnd, *to);
                Select(hwnd, StateOf<ComboState>(*window).hot);
            }
            return 0;
        }
        const int at = state.list.selected;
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
            Select(hwnd, StateOf<ComboState>(*window).list.Count() - 1);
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
        const auto &list = StateOf<ComboState>(*window).list;
        const int found = list.Find(std::string_view(&c, 1), list.selected, false);
        if (found >= 0)
            Select(hwnd, found);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (message == WM_KILLFOCUS)
            CloseUp(hwnd, false);
        if (!(window = Lookup(hwnd)))
            return 0;
        StateOf<ComboState>(*window).focused = message == WM_SETFOCUS;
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

namespace {

HWND ComboOf(HWND popup) {
    return reinterpret_cast<HWND>(GetWindowLongPtrA(popup, GWLP_USERDATA));
}

int RowAt(HWND popup, int y) {
    auto combo = Lookup(ComboOf(popup));
    if (!combo)
        return -1;
    const auto &s = StateOf<ComboState>(*combo);
    const int index = s.list.top + (y - 1) / std::max(1, LineHeight(combo->Hwnd()));
    return y >= 1 && index < s.list.Count() ? index : -1;
}

void PaintList(HWND popup) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(popup, &ps);
    if (!dc)
        return;
    auto combo = Lookup(ComboOf(popup));
    auto w = Lookup(popup);
    if (combo && w) {
        const auto &s = StateOf<ComboState>(*combo);
        const RECT r{0, 0, w->Width(), w->Height()};
        Fill(dc, r, Sys(COLOR_WINDOW));
        Frame(dc, r, Sys(COLOR_WINDOWFRAME));
        const int line = std::max(1, LineHeight(combo->Hwnd()));
        for (int i = s.list.top, y = 1; i < s.list.Count() && y < r.bottom - 1; ++i, y += line) {
            const RECT row{1, y, r.right - 1, std::min<int>(y + line, r.bottom - 1)};
            const bool hot = i == s.hot;
            if (hot)
                Fill(dc, row, Sys(COLOR_HIGHLIGHT));
            Text(dc, combo->Hwnd(), {row.left + 2, row.top, row.right, row.bottom},
                 s.list.items[static_cast<std::size_t>(i)].text, DT_SINGLELINE | DT_NOPREFIX,
                 hot ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT));
        }
    }
    EndPaint(popup, &ps);
}

} // namespace

namespace {

// The item under a point of the dropped list (client coordinates, which lie outside it while
// it holds the mouse); -1 outside the list or past its items.
int ItemUnder(HWND popup, LPARAM lparam) {
    RECT r;
    GetClientRect(popup, &r);
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    return PtInRect(&r, at) ? RowAt(popup, at.y) : -1;
}

bool Inside(HWND popup, LPARAM lparam) {
    RECT r;
    GetClientRect(popup, &r);
    return PtInRect(&r, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}) != FALSE;
}

ComboState *StateOfCombo(HWND popup) {
    auto combo = Lookup(ComboOf(popup));
    return combo ? &StateOf<ComboState>(*combo) : nullptr;
}

} // namespace

LRESULT CALLBACK ComboListProc(HWND popup, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        const int row = ItemUnder(popup, lparam);
        if (row >= 0)
            MoveHot(ComboOf(popup), row);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A press anywhere outside the list (the field and its arrow too) closes it as it was.
        if (!Inside(popup, lparam))
            CloseUp(ComboOf(popup), false);
        return 0;
    case WM_LBUTTONUP: {
        // Letting go over an item takes it, also at the end of the press that dropped the
        // list; anywhere else (the press on the field ending) the list stays open.
        HWND combo = ComboOf(popup);
        const int row = ItemUnder(popup, lparam);
        if (row >= 0) {
            MoveHot(combo, row);
            CloseUp(combo, true);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the list cannot be used any more.
        if (ComboState *s = StateOfCombo(popup); s && s->popup == core::HandleValue(popup))
            CloseUp(ComboOf(popup), false);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintList(popup);
        return 0;
    default:
        return DefWindowProcA(popup, message, wparam, lparam);
    }
}

} // namespace hostwin::user::controls
