// EDIT: a single-line text box with a caret and a selection. Its text is the window text, so
// WM_GETTEXT, WM_SETTEXT and other processes see the same characters. Without ES_AUTOHSCROLL
// it refuses characters that would not fit its width, as Windows does.
#include "controls/control_state.h"
#include "controls/controls.h"
#include "controls/draw.h"

#include "dialog_manager.h"
#include "user/input.h"
#include "secret_text.h"
#include "user/window.h"

#include <algorithm>
#include <cctype>

namespace hostwin::user::controls {

namespace {

constexpr std::size_t kDefaultLimit = 32767;
// What EM_LIMITTEXT sets when it is given 0, and the cap for larger requests.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;
constexpr UINT_PTR kBlinkTimer = 0xB11C;
// As on current Windows, the caret stops blinking, shown, after this long without a change.
constexpr DWORD kBlinkTimeout = 5000;

// What the box keeps besides its text, which stays in the window's title. The positions are byte
// offsets into that title, from 0 to its length inclusive; as the title can become shorter than a
// stored offset, code clamps them before use.
struct EditState {
    std::size_t caret = 0;
    std::size_t anchor = 0; // the selection runs between anchor and caret
    std::size_t scroll = 0; // first character shown
    std::size_t limit = kDefaultLimit;
    bool focused = false;
    bool modified = false;
    bool caret_shown = true; // the blink's phase
    DWORD blink_since = 0;   // when the caret last moved
    bool dragging = false;   // the left button went down in the box
};

EditState &StateOf(Window &window) {
    return controls::StateOf<EditState>(window);
}

// Either flag counts, because WM_NCCREATE turns WS_BORDER into WS_EX_CLIENTEDGE.
bool Framed(const Window &window) {
    return (window.style & WS_BORDER) || (window.exstyle & WS_EX_CLIENTEDGE);
}

// The sunken edge, then a margin of half an average character, as the platform leaves
// beside the text in a TrueType font.
int Inset(const Window &window) {
    // With a frame and an average width of 7 this is 2 + 3 = 5 pixels; the margin is at least 1
    // even in a very narrow font.
    return (Framed(window) ? 2 : 0) + std::max(1, AverageWidth(window.Hwnd()) / 2);
}

int InnerWidth(const Window &window) {
    return std::max(0, window.Width() - 2 * Inset(window));
}

// A password becomes one asterisk per byte, so an offset into the shown string is also an offset
// into the real text. Measuring, hit testing and painting rely on that.
std::string Shown(const Window &window) {
    std::string shown = window.title;
    if (window.style & ES_PASSWORD)
        std::fill(shown.begin(), shown.end(), '*');
    return shown;
}

int WidthOf(const Window &window, std::string_view text) {
    // DT_NOPREFIX keeps an ampersand a plain character with its own width, matching how Paint
    // draws it.
    return text.empty() ? 0 : Measure(window.Hwnd(), text, DT_SINGLELINE | DT_NOPREFIX).cx;
}

std::pair<std::size_t, std::size_t> Selection(const EditState &s) {
    // The anchor may lie on either side of the caret; callers get the lower offset first.
    return {std::min(s.anchor, s.caret), std::max(s.anchor, s.caret)};
}

void ClampToText(EditState &s, std::size_t length) {
    s.caret = std::min(s.caret, length);
    s.anchor = std::min(s.anchor, length);
}

void KeepCaretVisible(const Window &window, EditState &s) {
    if (!(window.style & ES_AUTOHSCROLL)) {
        s.scroll = 0;
        return;
    }
    const std::string shown = Shown(window);
    s.scroll = std::min(s.scroll, shown.size());
    // A caret left of the view pulls the view back to it; the loop below then has nothing to walk.
    if (s.caret < s.scroll)
        s.scroll = s.caret;
    // The first character that keeps the caret in view, found back from the caret.
    const int inner = std::max(1, InnerWidth(window) - 1); // room for the caret
    const auto advances = AdvancesOf(window.Hwnd());
    // Adds up widths leftwards until the next character would not fit. With 50 pixels, 8 per
    // character, the caret at 10 and scroll at 0, six characters take 48 and the seventh would
    // make 56, so the view starts at 4. If the caret already fits, the walk ends at the old scroll
    // and the view stays put.
    std::size_t first = s.caret;
    int width = 0;
    while (first > s.scroll) {
        width += advances[static_cast<unsigned char>(shown[first - 1])];
        if (width > inner)
            break;
        --first;
    }
    s.scroll = first;
}

// The blink restarts whenever the caret moves, so it shows at once.
void RestartBlink(HWND hwnd, EditState &s) {
    s.caret_shown = true;
    s.blink_since = GetTickCount();
    // Setting a timer with the same id replaces the running one, so a full interval passes before
    // the caret hides; it also starts the blink again after the timeout has killed the timer.
    if (s.focused)
        SetTimer(hwnd, kBlinkTimer, GetCaretBlinkTime(), nullptr);
}

// Goes straight to the default procedure: sending WM_SETTEXT to the box would reach EditProc,
// which moves the caret to 0, clears the modified flag and sends its own notifications.
void StoreText(HWND hwnd, const std::string &text) {
    DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// A user's edit: the new text replaces the selection, within the limit and, without
// ES_AUTOHSCROLL, within the width. Gives whether anything changed.
bool ReplaceSelection(HWND hwnd, std::string_view insert, bool from_user) {
    auto window = Lookup(hwnd);
    if (!window)
        return false;
    EditState &s = StateOf(*window);
    // Room for the result from the start: a copy of a secret that grew would leave its old
    // buffer unwiped.
    std::string text;
    text.reserve(window->title.size() + insert.size());
    text = window->title;
    const WipeOnExit wipe_text(text, HoldsSecret(*window));
    ClampToText(s, text.size());
    const auto [from, to] = Selection(s);
    // The length the edit would give: 10 characters with 3 selected and 2 inserted make 9.
    const std::size_t after = text.size() - (to - from) + insert.size();
    // Deletions skip both checks, since they only shorten the text, and so does text a program
    // inserts through EM_REPLACESEL.
    if (from_user && !insert.empty()) {
        const bool too_long = after > s.limit;
        std::string next;
        next.reserve(window->title.size() + insert.size());
        next = window->title;
        const WipeOnExit wipe_next(next, HoldsSecret(*window));
        next.replace(from, to - from, insert);
        // The width that counts is that of the asterisks on screen, not of the characters behind
        // them.
        if (window->style & ES_PASSWORD)
            std::fill(next.begin(), next.end(), '*');
        // The pixel taken off leaves room for the caret after the last character, as in
        // KeepCaretVisible.
        const bool too_wide =
            !(window->style & ES_AUTOHSCROLL) && WidthOf(*window, next) > InnerWidth(*window) - 1;
        if (too_long || too_wide) {
            // A refused edit leaves text, selection and modified flag untouched; the parent only
            // hears that the box is full.
            Notify(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    // With nothing selected and nothing to insert, the parent gets no change notifications.
    if (from == to && insert.empty())
        return false;
    text.replace(from, to - from, insert);
    StoreText(hwnd, text);
    // The text has been stored, so the answer is true even when the window is no longer usable;
    // only the caret and notification work is skipped.
    if (!window->Usable())
        return true;
    // Both ends land behind the inserted text, which leaves no selection: 2 characters inserted at
    // 4 put the caret at 6.
    s.caret = s.anchor = from + insert.size();
    s.modified = true;
    KeepCaretVisible(*window, s);
    RestartBlink(hwnd, s);
    // The state is complete before the parent is told, since its handler may query or change the
    // box at once. EN_UPDATE comes before the repaint is requested, EN_CHANGE after it.
    Notify(hwnd, EN_UPDATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, EN_CHANGE);
    return true;
}

void TypeCharacter(HWND hwnd, unsigned char c) {
    auto window = Lookup(hwnd);
    if (!window || (window->style & ES_READONLY))
        return;
    // Backspace without a selection first selects the character before the caret, so one path does
    // all deleting: caret 5 gives the range 4 to 5. At offset 0 there is nothing to delete.
    if (c == 0x08) {
        EditState &s = StateOf(*window);
        ClampToText(s, window->title.size());
        if (s.anchor == s.caret) {
            if (s.caret == 0)
                return;
            s.anchor = s.caret - 1;
        }
        ReplaceSelection(hwnd, {}, true);
        return;
    }
    // Ctrl combinations, Enter and Tab also arrive as WM_CHAR codes below 0x20 and must not end up
    // in the text.
    if (c < 0x20)
        return; // control characters are not text
    if ((window->style & ES_NUMBER) && !(c >= '0' && c <= '9'))
        return;
    char ch = static_cast<char>(c);
    // c is an unsigned char, which keeps bytes above 127 within the range that toupper and tolower
    // accept.
    if (window->style & ES_UPPERCASE)
        ch = static_cast<char>(std::toupper(c));
    else if (window->style & ES_LOWERCASE)
        ch = static_cast<char>(std::tolower(c));
    ReplaceSelection(hwnd, std::string_view(&ch, 1), true);
}

// Handles the caret keys and Delete. The caret moves first; the anchor then follows it unless
// Shift is held, which is what extends a selection.
void MoveCaret(HWND hwnd, UINT vk) {
    auto window = Lookup(hwnd);
    if (!window)
        return;
    EditState &s = StateOf(*window);
    const std::size_t length = window->title.size();
    ClampToText(s, length);
    const bool extend = KeyIsDown(VK_SHIFT);
    const auto [from, to] = Selection(s);
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key collapses a selection to its end on that side instead of
        // stepping: with 2 to 5 selected, Left goes to 2 and Right to 5.
        s.caret = (!extend && from != to) ? from : (s.caret > 0 ? s.caret - 1 : 0);
        break;
    case VK_RIGHT:
        s.caret = (!extend && from != to) ? to : std::min(s.caret + 1, length);
        break;
    case VK_HOME:
        s.caret = 0;
        break;
    case VK_END:
        s.caret = length;
        break;
    case VK_DELETE:
        if (window->style & ES_READONLY)
            return;
        if (from == to) {
            if (s.caret >= length)
                return;
            // Delete without a selection selects the character after the caret. ReplaceSelection
            // then places the caret and repaints, so this case returns instead of reaching the
            // shared code below.
            s.anchor = s.caret + 1;
        }
        ReplaceSelection(hwnd, {}, true);
        return;
    default:
        return;
    }
    if (!extend)
        s.anchor = s.caret;
    KeepCaretVisible(*window, s);
    RestartBlink(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT SetSelection(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    EditState &s = StateOf(*window);
    const std::size_t length = window->title.size();
    // Narrowed to int first, so that -1 is recognised even when it arrives as 0xFFFFFFFF in a
    // 64-bit parameter.
    const auto start = static_cast<long long>(static_cast<int>(wparam));
    const auto end = static_cast<long long>(static_cast<int>(lparam));
    if (start < 0) {
        s.anchor = s.caret; // only the selection goes
    } else {
        s.anchor = std::min<std::size_t>(static_cast<std::size_t>(start), length);
        // A negative end means the end of the text: 0 and -1 on 12 characters put the anchor at 0
        // and the caret at 12. Offsets past the end are cut to the length.
        s.caret = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
    }
    KeepCaretVisible(*window, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT GetSelection(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    EditState &s = StateOf(*window);
    ClampToText(s, window->title.size());
    const auto [from, to] = Selection(s);
    if (wparam)
        *reinterpret_cast<DWORD *>(wparam) = static_cast<DWORD>(from);
    if (lparam)
        *reinterpret_cast<DWORD *>(lparam) = static_cast<DWORD>(to);
    // The return value has only 16 bits for each end, so larger offsets are capped at 65535; the
    // two pointers receive them as DWORDs.
    return MAKELRESULT(std::min<std::size_t>(from, 0xFFFF), std::min<std::size_t>(to, 0xFFFF));
}

// The character boundary nearest to a point of the box.
std::size_t IndexAt(const Window &window, const EditState &s, int x) {
    const std::string shown = Shown(window);
    const std::size_t scroll = std::min(s.scroll, shown.size());
    x -= Inset(window);
    const auto advances = AdvancesOf(window.Hwnd());
    int previous = 0;
    for (std::size_t i = scroll; i < shown.size(); ++i) {
        const int next = previous + advances[static_cast<unsigned char>(shown[i])];
        // Left of a character's middle picks the boundary before it. With widths of 8 and x at 11
        // past the margin, the first middle is 4 and the second 12, so the answer is scroll + 1. A
        // point left of the text gives scroll, one beyond it the length.
        if (x < (previous + next + 1) / 2)
            return i;
        previous = next;
    }
    return shown.size();
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// The word a double click at the boundary `at` takes, as the platform's edit box takes it: the
// one the character before the boundary belongs to, with the blanks after it; a word also ends
// after a hyphen.
std::pair<std::size_t, std::size_t> WordAt(std::string_view text, std::size_t at) {
    if (text.empty())
        return {0, 0};
    // In "ab cd", boundary 2 belongs to "b" and gives 0 to 3, the blank included; boundary 4
    // belongs to "c" and gives 3 to 5. In "a-b", boundary 1 gives 0 to 2, ending after the hyphen.
    const std::size_t inside = std::min(at > 0 ? at - 1 : 0, text.size() - 1);
    // Whether a word starts at i (i > 0): after blanks or a hyphen, at a character that is
    // not a blank.
    auto starts = [&](std::size_t i) {
        return !Blank(text[i]) && (Blank(text[i - 1]) || text[i - 1] == '-');
    };
    std::size_t from = inside;
    while (from > 0 && !starts(from))
        --from;
    std::size_t to = inside + 1;
    while (to < text.size() && !starts(to))
        ++to;
    return {from, to};
}

void Click(HWND hwnd, LPARAM lparam, bool word) {
    auto window = Lookup(hwnd);
    if (!window)
        return;
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    // SetFocus runs the focus handlers of this and other windows, which may destroy the box, so it
    // is looked up again before its state is used.
    window = Lookup(hwnd);
    if (!window)
        return;
    EditState &s = StateOf(*window);
    const std::size_t length = window->title.size();
    if (word) {
        // The search runs on the shown text, so a password, being all asterisks, is taken as one
        // word and its real word breaks stay hidden.
        const auto [from, to] =
            WordAt(Shown(*window), std::min(IndexAt(*window, s, GET_X_LPARAM(lparam)), length));
        s.anchor = from;
        s.caret = to;
    } else {
        s.caret = std::min(IndexAt(*window, s, GET_X_LPARAM(lparam)), length);
        // A click with Shift held keeps the anchor and so extends the selection to the clicked
        // point.
        if (!KeyIsDown(VK_SHIFT))
            s.anchor = s.caret;
        s.dragging = true;
    }
    KeepCaretVisible(*window, s);
    RestartBlink(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moving with the button held drags the selection's moving end.
void Drag(HWND hwnd, WPARAM keys, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return;
    EditState &s = StateOf(*window);
    // The button state in the message is checked too, because the button may have been released
    // outside the box, where no WM_LBUTTONUP reaches it.
    if (!s.dragging || !(keys & MK_LBUTTON)) {
        s.dragging = false;
        return;
    }
    const std::size_t at =
        std::min(IndexAt(*window, s, GET_X_LPARAM(lparam)), window->title.size());
    // Moves within the same boundary neither repaint nor restart the blink.
    if (at == s.caret)
        return;
    s.caret = at;
    KeepCaretVisible(*window, s);
    RestartBlink(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    if (auto window = Lookup(hwnd)) {
        EditState &s = StateOf(*window);
        const RECT r{0, 0, window->Width(), window->Height()};
        const bool enabled = !(window->style & WS_DISABLED);
        // Covers the whole box, which has to happen here because WM_ERASEBKGND reports the
        // background as done without drawing it.
        Fill(dc, r,
             enabled && !(window->style & ES_READONLY) ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
        if (Framed(*window))
            SunkenEdge(dc, r);
        const std::string shown = Shown(*window);
        ClampToText(s, shown.size());
        const std::size_t scroll = std::min(s.scroll, shown.size());
        const int inset = Inset(*window);
        const int line = LineHeight(hwnd);
        // The margin is at the sides only; the line starts right below the edge, as on the
        // platform, whatever the box's height.
        const int edge = Framed(*window) ? 2 : 0;
        const int top = edge;
        const RECT inner{inset, edge, window->Width() - inset, window->Height() - edge};
        const auto [from, to] = Selection(s);
        const std::string_view view(shown);
        // The x of a character boundary; offsets left of the view map to its left margin. With
        // scroll 3, boundary 5 lies two characters' width in.
        auto x_of = [&](std::size_t i) {
            return inset + WidthOf(*window, view.substr(scroll, std::max(i, scroll) - scroll));
        };
        const COLORREF ink = enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
        auto run = [&](std::size_t a, std::size_t b, COLORREF color) {
            if (b <= a)
                return;
            RECT at{x_of(a), top, inner.right, top + line};
            // Cutting the rectangle to the inner area keeps long text off the edge and the right
            // margin.
            IntersectRect(&at, &at, &inner);
            Text(dc, hwnd, at, view.substr(a, b - a), DT_SINGLELINE | DT_NOPREFIX, color);
        };
        // A selection is kept without the focus but not shown; the text is then drawn in one run.
        const bool selected = s.focused && from != to;
        if (!selected) {
            run(scroll, shown.size(), ink);
        } else {
            // Ends scrolled out of view move to its start: scroll 4 with 2 to 7 selected
            // highlights 4 to 7, and the run before it is empty. A selection wholly to the left
            // becomes an empty band, which Fill skips.
            const std::size_t a = std::max(from, scroll), b = std::max(to, scroll);
            run(scroll, a, ink);
            RECT band{x_of(a), top, std::min<int>(x_of(b), inner.right), top + line};
            Fill(dc, band, Sys(COLOR_HIGHLIGHT));
            run(a, b, Sys(COLOR_HIGHLIGHTTEXT));
            run(b, shown.size(), ink);
        }
        if (s.focused && s.caret_shown && s.caret >= scroll) {
            const int x = x_of(s.caret);
            if (x < inner.right)
                Fill(dc, {x, top, x + 1, top + line}, Sys(COLOR_WINDOWTEXT));
        }
    }
    EndPaint(hwnd, &ps);
}

} // namespace

// Routes messages to the helpers above. Typed characters, Backspace, Delete and EM_REPLACESEL all
// end in ReplaceSelection, while caret keys and the mouse change only the offsets in EditState.
// Font messages are taken before the switch.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    if (LRESULT result = 0; FontMessage(hwnd, message, wparam, lparam, result))
        return result;
    switch (message) {
    case WM_NCCREATE:
        // As on Windows, the border of a box becomes the sunken client edge.
        if (window->style & WS_BORDER) {
            window->style &= ~static_cast<DWORD>(WS_BORDER);
            window->exstyle |= WS_EX_CLIENTEDGE;
            PublishGeometry(*window);
        }
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_CREATE:
        StateOf(*window) = EditState{};
        return 0;
    case WM_NCDESTROY:
        FreeState(*window);
        // WM_NCDESTROY is the last message a window gets, so a secret is wiped here, while its
        // record is still at hand.
        if (HoldsSecret(*window))
            Wipe(window->title);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_TIMER:
        if (wparam == kBlinkTimer) {
            EditState &s = StateOf(*window);
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x100 is 0x200, or 512 ms.
            if (GetTickCount() - s.blink_since >= kBlinkTimeout) {
                KillTimer(hwnd, kBlinkTimer);
                s.caret_shown = true;
            } else {
                s.caret_shown = !s.caret_shown;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEMOVE:
        Drag(hwnd, wparam, lparam);
        return 0;
    case WM_LBUTTONUP:
        StateOf(*window).dragging = false;
        return 0;
    case WM_GETDLGCODE: {
        // DLGC_WANTARROWS stops a dialog from using the arrow keys to change controls, and
        // DLGC_HASSETSEL tells it that the box understands EM_SETSEL.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (window->style & ES_MULTILINE)
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
        if (!(window = Lookup(hwnd)))
            return result;
        // A text set by a program counts as unmodified and starts with the caret at 0, yet the
        // parent still gets both change notifications.
        EditState &s = StateOf(*window);
        s.caret = s.anchor = s.scroll = 0;
        s.modified = false;
        Notify(hwnd, EN_UPDATE);
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_CHANGE);
        return result;
    }
    case WM_CHAR:
        TypeCharacter(hwnd, static_cast<unsigned char>(wparam & 0xFF));
        return 0;
    case WM_KEYDOWN:
        MoveCaret(hwnd, static_cast<UINT>(wparam));
        return 0;
    case WM_LBUTTONDOWN:
        Click(hwnd, lparam, false);
        return 0;
    case WM_LBUTTONDBLCLK:
        Click(hwnd, lparam, true);
        return 0;
    case WM_SETFOCUS:
        // Must be set before RestartBlink, which starts the timer only for a focused box.
        StateOf(*window).focused = true;
        RestartBlink(hwnd, StateOf(*window));
        dialog::NoteFocus(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        StateOf(*window).focused = false;
        StateOf(*window).dragging = false;
        KillTimer(hwnd, kBlinkTimer);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case EM_GETSEL:
        return GetSelection(hwnd, wparam, lparam);
    case EM_SETSEL:
        return SetSelection(hwnd, wparam, lparam);
    case EM_REPLACESEL: {
        const char *text = reinterpret_cast<const char *>(lparam);
        // A null or integer-sized pointer counts as empty text, which deletes the selection.
        ReplaceSelection(hwnd, text && !IS_INTRESOURCE(text) ? text : "", false);
        return 0;
    }
    case EM_LIMITTEXT: {
        const auto n = static_cast<std::size_t>(static_cast<UINT>(wparam));
        // The limit restrains later user edits only; text already in the box is not cut.
        StateOf(*window).limit = n == 0 ? kLargestLimit : std::min(n, kLargestLimit);
        return 0;
    }
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(StateOf(*window).limit);
    case EM_GETMODIFY:
        return StateOf(*window).modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        StateOf(*window).modified = wparam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return 1;
    case EM_SETREADONLY:
        // The flag lives in the window style, where typing, Delete and Paint read it each time.
        if (wparam)
            window->style |= ES_READONLY;
        else
            window->style &= ~static_cast<DWORD>(ES_READONLY);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace hostwin::user::controls
