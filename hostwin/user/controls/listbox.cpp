// LISTBOX: a single-selection list of texts. A click selects, a double click (or Enter in the
// dialog's procedure) acts on the selection; the arrow keys, Page Up/Down, Home, End and a
// typed first letter move it. With LBS_NOTIFY the parent hears of changes and double clicks.
// With WS_VSCROLL a scroll bar shows while the items do not all fit: its arrows scroll by an
// item, its track above or below the thumb by a page, and the thumb follows the pointer while
// it is dragged. The mouse wheel scrolls by SPI_GETWHEELSCROLLLINES items a notch.
#include "controls/control_state.h"
#include "controls/controls.h"
#include "controls/draw.h"
#include "controls/item_list.h"

#include "dialog_manager.h"
#include "user/input.h"
#include "user/window.h"

#include <algorithm>
#include <optional>

namespace hostwin::user::controls {

namespace {

// Kept per window and reached through StateOf: WM_CREATE starts it fresh and WM_NCDESTROY frees
// it. The scrolling, drag and key handlers all change the one `list`, whose `top` and `selected`
// Paint then reads.
struct ListState {
    ItemList list;
    bool focused = false;
    std::optional<int> grip; // while the thumb is dragged: where it was taken, from its top
    int wheel = 0;           // wheel turns not yet worth a line
};

// Either style counts, because WM_NCCREATE turns WS_BORDER into WS_EX_CLIENTEDGE and the frame
// must be found before and after that change.
bool Framed(const Window &w) {
    return (w.style & WS_BORDER) || (w.exstyle & WS_EX_CLIENTEDGE);
}

// Painting, hit testing and the scroll bar all take the frame's two pixels from here, so that a
// click lands on the row drawn there.
int Inset(const Window &w) {
    return Framed(w) ? 2 : 0;
}

// Counts whole rows only, and at least one, so paging and thumb sizes never work with zero. A
// framed box 100 pixels high with 16-pixel lines has (100 - 4) / 16 = 6 rows; the rest shows part
// of a seventh.
int Rows(const Window &w) {
    return std::max(1, (w.Height() - 2 * Inset(w)) / std::max(1, LineHeight(w.Hwnd())));
}

// The bar depends on the item count, so adding or deleting an item can make it come or go.
// Painting and clicks ask again each time instead of keeping the answer.
bool HasBar(const Window &w, const ItemList &list) {
    return (w.style & WS_VSCROLL) && list.Count() > Rows(w);
}

// The scroll bar's place, inside the edge at the right.
RECT BarOf(const Window &w) {
    const int inset = Inset(w);
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    return {w.Width() - inset - width, inset, w.Width() - inset, w.Height() - inset};
}

// The rectangles are in client coordinates and are worked out anew for each paint, click and drag
// step, so they follow the current size, count and `top`.
struct BarParts {
    RECT up, down, thumb;
};

BarParts PartsOf(const Window &w, const ItemList &list) {
    const RECT bar = BarOf(w);
    // In a very low box the arrows shrink to half the bar's height each, so they never overlap.
    const int arrow = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
    BarParts p;
    p.up = {bar.left, bar.top, bar.right, bar.top + arrow};
    p.down = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    const int track = std::max(0, static_cast<int>(p.down.top - p.up.bottom));
    const int rows = Rows(w), count = std::max(1, list.Count());
    // The thumb takes the share of the track that the visible rows have of all items, but at least
    // 8 pixels, or the whole track if that is shorter. A track of 68 with 5 rows of 20 items gives
    // 68 * 5 / 20 = 17.
    const int thumb = std::clamp(track * rows / count, std::min(8, track), track);
    const int range = std::max(1, count - rows);
    // The thumb's free way is divided over the possible values of `top`. With the up arrow ending
    // at 16, track 68, thumb 17 and range 15, a `top` of 15 gives 16 + 51 = 67, so the thumb ends
    // at 84, just where the down arrow begins.
    const int at = p.up.bottom + (track - thumb) * std::clamp(list.top, 0, range) / range;
    p.thumb = {bar.left, at, bar.right, at + thumb};
    return p;
}

// The triangle is four one-pixel strips, 1, 3, 5 and 7 wide. They are laid downwards from the tip
// for up and upwards from the tip for down.
void Arrow(HDC dc, const RECT &button, bool up) {
    Fill(dc, button, Sys(COLOR_BTNFACE));
    RaisedEdge(dc, button);
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        const int y = up ? cy - 2 + i : cy + 1 - i;
        Fill(dc, {cx - i, y, cx + i + 1, y + 1}, Sys(COLOR_BTNTEXT));
    }
}

void PaintBar(HDC dc, const Window &w, const ItemList &list) {
    const RECT bar = BarOf(w);
    Fill(dc, bar, Sys(COLOR_SCROLLBAR));
    const BarParts p = PartsOf(w, list);
    Arrow(dc, p.up, true);
    Arrow(dc, p.down, false);
    // When the arrows use up the whole height the track is 0 and the thumb is empty, so neither
    // its face nor its edge is drawn.
    if (p.thumb.bottom > p.thumb.top) {
        Fill(dc, p.thumb, Sys(COLOR_BTNFACE));
        RaisedEdge(dc, p.thumb);
    }
}

// Moves `top` no further than needed to show the selection. With 5 rows, `top` 0 and item 7
// selected, `top` becomes 3 and items 3 to 7 show. Without a selection the scroll position stays
// as it is.
void KeepVisible(const Window &w, ItemList &list) {
    if (list.selected < 0)
        return;
    const int rows = Rows(w);
    if (list.selected < list.top)
        list.top = list.selected;
    else if (list.selected >= list.top + rows)
        list.top = list.selected - rows + 1;
    // Keeps the last page full: with 20 items and 5 rows `top` cannot pass 15, and it is 0 when
    // everything fits.
    list.top = std::clamp(list.top, 0, std::max(0, list.Count() - rows));
}

// The common way for clicks, arrow keys and typed letters to move the selection. Callers may pass
// an index beyond either end, as the key handler does, because it is clamped here; an empty list
// gives -1.
void Select(HWND hwnd, int index, bool notify) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    auto &s = StateOf<ListState>(*w);
    index = s.list.Count() == 0 ? -1 : std::clamp(index, 0, s.list.Count() - 1);
    const bool changed = index != s.list.selected;
    s.list.selected = index;
    KeepVisible(*w, s.list);
    InvalidateRect(hwnd, nullptr, TRUE);
    // The parent is told last, when selection and scroll position are already settled, since its
    // handler may query or even destroy this control. Choosing the selected item again tells it
    // nothing.
    if (changed && notify && (w->style & LBS_NOTIFY))
        Notify(hwnd, LBN_SELCHANGE);
}

// Scrolls without touching the selection, which may therefore leave the view. The arrows, track,
// thumb and wheel pass unchecked targets and rely on the clamp; an unchanged `top` costs no
// repaint.
void ScrollTo(HWND hwnd, ItemList &list, int top) {
    auto w = Lookup(hwnd);
    if (!w)
        return;
    top = std::clamp(top, 0, std::max(0, list.Count() - Rows(*w)));
    if (top == list.top)
        return;
    list.top = top;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The thumb, taken `grip` pixels below its top, follows the pointer at `y`: the first item
// shown is the one whose thumb place lies nearest.
void DragThumb(HWND hwnd, ListState &s, int y) {
    auto w = Lookup(hwnd);
    if (!w || !s.grip)
        return;
    const BarParts p = PartsOf(*w, s.list);
    const int track = static_cast<int>(p.down.top - p.up.bottom);
    const int thumb = static_cast<int>(p.thumb.bottom - p.thumb.top);
    const int range = std::max(1, s.list.Count() - Rows(*w));
    const int room = std::max(1, track - thumb);
    // Where the thumb's top would be, measured from the track's start and held within its free
    // way, so that a pointer beyond the ends gives the first or last position.
    const int at = std::clamp(y - *s.grip - static_cast<int>(p.up.bottom), 0, room);
    // The inverse of the placing in PartsOf, with half of `room` added to round to the nearest.
    // With room 51 and range 15, a thumb 10 pixels down gives (150 + 25) / 51 = 3.
    ScrollTo(hwnd, s.list, (at * range + room / 2) / room);
}

// Whole notches, and the rest of a finer wheel's turns kept for the next, times the lines a
// notch: positive turns (away from the user) scroll up.
void Wheel(HWND hwnd, ListState &s, int delta) {
    // Three lines is the value that stands if the system call does not fill in its own.
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    s.wheel += delta;
    // Division drops the fraction towards zero, so both directions gather alike. A turn of 180
    // gives one notch and leaves 60, and a further 60 completes the second.
    const int notches = s.wheel / WHEEL_DELTA;
    s.wheel -= notches * WHEEL_DELTA;
    if (notches != 0)
        ScrollTo(hwnd, s.list, s.list.top - notches * static_cast<int>(lines));
}

// Gives -1 for a point below the last item, which callers take as no item. The partly shown row at
// the bottom counts too; selecting it scrolls it fully into view.
int IndexAt(const Window &w, const ItemList &list, int y) {
    const int row = (y - Inset(w)) / std::max(1, LineHeight(w.Hwnd()));
    const int index = list.top + row;
    // The test on `y` is needed because division rounds towards zero: a point in the top edge
    // would otherwise count as row 0.
    return y >= Inset(w) && index < list.Count() ? index : -1;
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (auto w = Lookup(hwnd)) {
        const auto &s = StateOf<ListState>(*w);
        const RECT r{0, 0, w->Width(), w->Height()};
        const bool enabled = !(w->style & WS_DISABLED);
        Fill(dc, r, Sys(COLOR_WINDOW));
        if (Framed(*w))
            SunkenEdge(dc, r);
        const int inset = Inset(*w);
        const int line = std::max(1, LineHeight(hwnd));
        // Rows end where the scroll bar starts, so neither the highlight nor the text runs beneath
        // it.
        const int right = HasBar(*w, s.list) ? BarOf(*w).left : r.right - inset;
        // Draws from `top` until the items or the height run out. The last row may be cut off at
        // the inner edge, which is why one more item can show than Rows counts.
        for (int i = s.list.top, y = inset; i < s.list.Count() && y < r.bottom - inset;
             ++i, y += line) {
            const RECT row{inset, y, right, std::min<int>(y + line, r.bottom - inset)};
            const bool selected = i == s.list.selected;
            if (selected)
                Fill(dc, row, Sys(COLOR_HIGHLIGHT));
            Text(dc, hwnd, {row.left + 2, row.top, row.right, row.bottom},
                 s.list.items[static_cast<std::size_t>(i)].text, DT_SINGLELINE | DT_NOPREFIX,
                 !enabled   ? Sys(COLOR_GRAYTEXT)
                 : selected ? Sys(COLOR_HIGHLIGHTTEXT)
                            : Sys(COLOR_WINDOWTEXT));
            if (selected && s.focused)
                FocusRect(dc, row);
        }
        if (HasBar(*w, s.list))
            PaintBar(dc, *w, s.list);
    }
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    if (LRESULT result = 0; FontMessage(hwnd, message, wparam, lparam, result))
        return result;
    // The shared list messages form one block of numbers and are handled together by ListMessage;
    // other messages go on to the switch.
    if (message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT) {
        auto &s = StateOf<ListState>(*window);
        bool changed = false;
        const LRESULT result =
            ListMessage(s.list, message, wparam, lparam, (window->style & LBS_SORT) != 0, changed);
        // An added, deleted or newly selected item may leave the selection out of view. This path
        // sends the parent no LBN_SELCHANGE; the user's clicks and keys do so through Select.
        KeepVisible(*window, s.list);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    switch (message) {
    case WM_NCCREATE:
        // A plain border is exchanged for the sunken client edge that Paint draws inside the
        // window. The changed styles are then published.
        if (window->style & WS_BORDER) {
            window->style &= ~static_cast<DWORD>(WS_BORDER);
            window->exstyle |= WS_EX_CLIENTEDGE;
            PublishGeometry(*window);
        }
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_CREATE:
        StateOf<ListState>(*window) = ListState{};
        return 0;
    case WM_NCDESTROY:
        FreeState(*window);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
        // Asks the dialog manager to leave arrow keys and characters to this control; otherwise
        // arrows would move between controls and letters would be tried as mnemonics.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // Taking the focus runs other handlers, which may destroy this window, so it is looked up
        // again before its state is used.
        if (!(window = Lookup(hwnd)))
            return 0;
        auto &state = StateOf<ListState>(*window);
        auto &list = state.list;
        const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        const RECT bar = BarOf(*window);
        // The bar is tested before the items, because IndexAt looks only at `y` and would take a
        // click on the bar for a click on a row.
        if (HasBar(*window, list) && PtInRect(&bar, at)) {
            const BarParts p = PartsOf(*window, list);
            const int rows = Rows(*window);
            if (at.y < p.up.bottom) {
                ScrollTo(hwnd, list, list.top - 1);
            } else if (at.y >= p.down.top) {
                ScrollTo(hwnd, list, list.top + 1);
            } else if (at.y < p.thumb.top) {
                ScrollTo(hwnd, list, list.top - rows);
            } else if (at.y >= p.thumb.bottom) {
                ScrollTo(hwnd, list, list.top + rows);
            } else {
                // The thumb is held: the pointer is followed wherever it goes until let go.
                state.grip = at.y - static_cast<int>(p.thumb.top);
                SetMouseCapture(hwnd);
            }
            return 0;
        }
        const int index = IndexAt(*window, list, at.y);
        if (index >= 0)
            Select(hwnd, index, true);
        // The second press of a double click selects as well, so LBN_SELCHANGE, if due, reaches
        // the parent before LBN_DBLCLK.
        if (message == WM_LBUTTONDBLCLK && index >= 0 && (window->style & LBS_NOTIFY))
            Notify(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (auto &s = StateOf<ListState>(*window); s.grip && (wparam & MK_LBUTTON))
            DragThumb(hwnd, s, GET_Y_LPARAM(lparam));
        return 0;
    case WM_LBUTTONUP:
        if (StateOf<ListState>(*window).grip) {
            // The grip is dropped before the capture is released, so the drag is already over for
            // any message the release brings.
            StateOf<ListState>(*window).grip.reset();
            SetMouseCapture(nullptr);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else has taken the capture, so the button's release may never arrive here; the
        // drag ends now.
        StateOf<ListState>(*window).grip.reset();
        return 0;
    case WM_MOUSEWHEEL:
        Wheel(hwnd, StateOf<ListState>(*window), GET_WHEEL_DELTA_WPARAM(wparam));
        return 0;
    case WM_KEYDOWN: {
        const auto &s = StateOf<ListState>(*window);
        const int rows = Rows(*window);
        int to = s.list.selected;
        switch (wparam) {
        case VK_UP:
            // With nothing selected, Up takes the first item. From item 0 it gives -1, which
            // Select clamps back to 0.
            to = to < 0 ? 0 : to - 1;
            break;
        case VK_DOWN:
            to = to + 1;
            break;
        case VK_PRIOR:
            // A page moves one item less than the rows shown, so one item of the old page remains
            // as a guide: with 6 rows, from item 10 to item 5.
            to = std::max(0, to - (rows - 1));
            break;
        case VK_NEXT:
            to = to + (rows - 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = s.list.Count() - 1;
            break;
        default:
            return 0;
        }
        Select(hwnd, to, true);
        return 0;
    }
    case WM_CHAR: {
        const char c = static_cast<char>(wparam & 0xFF);
        // Control characters such as Enter, Escape and Backspace are not searched for. The
        // unsigned cast keeps letters from 0x80 up from counting as negative and being dropped.
        if (static_cast<unsigned char>(c) < 0x20)
            return 0;
        const auto &s = StateOf<ListState>(*window);
        // The search begins after the selected item and wraps, so typing the same letter again
        // steps through the items that start with it.
        const int found = s.list.Find(std::string_view(&c, 1), s.list.selected, false);
        if (found >= 0)
            Select(hwnd, found, true);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        StateOf<ListState>(*window).focused = message == WM_SETFOCUS;
        if (message == WM_SETFOCUS)
            dialog::NoteFocus(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (window->style & LBS_NOTIFY)
            Notify(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased because Paint fills the whole client area itself, which
        // avoids a flash between the two.
        return 1;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace hostwin::user::controls
