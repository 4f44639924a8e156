// The built-in controls as they draw themselves, read back from the dialog's pixels: push
// buttons' edges, pressed look, focus rectangle, mnemonic and greyed text; a label's wrapped
// lines; the edit box's caret, its blink, its selections and its horizontal scrolling.
#include "dialog_template_builder.h"
#include "isolated_run.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace dialog_test;
namespace ht = hostwin::testing;

namespace {

// Runs dialogs built in memory through the modal loop and checks what their controls paint and
// report. DialogBoxIndirectParamA does not return until the dialog ends, so each test first
// schedules its input, its checks and a closing Esc at offsets from ht::Now(), and starts the
// dialog last. The checks run as scheduled calls inside the loop, look the controls up by id and
// compare pixels or message results. Later steps build on the state that earlier ones left, so the
// offsets must keep their order. Locals captured by reference stay alive because the dialog runs
// in the scope that owns them.
constexpr DWORD kBox = WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_MODALFRAME;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The edit box stands first in the template, so it is the first tab stop and gets the initial
// focus. The tests can therefore type into it without a click, while Save has to be clicked before
// it shows a focus rectangle. Moving an item changes both.
const TemplateBytes &Controls() {
    static const TemplateBytes t(
        kBox, 10, 10, 200, 80, "Controls",
        {
            {0x0081, "", 10, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 5, 30, 60, 12},
            {0x0080, "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 5, 40, 14},
            {0x0080, "&Save", 20, kChild | WS_TABSTOP, 50, 5, 40, 14},
            {0x0080, "Off", 30, kChild | WS_TABSTOP | WS_DISABLED, 95, 5, 40, 14},
            {0x0082, "&Name: a label that wraps onto a second line", 100, kChild | SS_LEFT, 70, 25,
             60, 20},
        });
    return t;
}

// Answering TRUE to WM_INITDIALOG leaves the initial focus to the dialog manager. Esc arrives as
// WM_COMMAND with IDCANCEL, and EndDialog turns that id into the result of the modal call, which
// the tests compare at the end.
INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

INT_PTR RunControls() {
    return DialogBoxIndirectParamA(nullptr, Controls().Get(), nullptr, Proc, 0);
}

// Looks the dialog up by its caption on every call, so it is of use only while the Controls dialog
// is running, which means from a scheduled call.
HWND Item(int id) {
    return GetDlgItem(ht::FindDialog("Controls"), id);
}

// A COLORREF holds red in its low byte, while the pixels read back hold it in bits 16 to 23, so
// red and blue trade places and green stays: 0x00112233 becomes 0x00332211.
std::uint32_t Pixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::uint32_t Sys(int index) {
    return Pixel(GetSysColor(index));
}

// A client rectangle starts at 0,0, so its right and bottom are the width and height.
SIZE SizeOf(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    return {r.right, r.bottom};
}

// Pixels go in row by row, so the one at x, y has index y * width + x. Two snapshots of one
// control can be compared as whole vectors as long as its size stays the same.
std::vector<std::uint32_t> Snapshot(HWND control) {
    const SIZE s = SizeOf(control);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x)
            out.push_back(ht::PixelAt(control, x, y));
    return out;
}

// A marker and not a colour: Pixel() leaves the top byte zero, so no system colour can equal it,
// not even white at 0x00FFFFFF.
constexpr std::uint32_t kDark = 0xFFFFFFFF; // any pixel darker than a mid grey

bool Matches(std::uint32_t pixel, std::uint32_t colour) {
    if (colour != kDark)
        return pixel == colour;
    // All three channels must lie below 100. 0x636363 (99 each) counts as dark and 0x646464 does
    // not, nor does a pure blue, whose blue channel is 255.
    return ((pixel >> 16) & 0xFF) < 100 && ((pixel >> 8) & 0xFF) < 100 && (pixel & 0xFF) < 100;
}

// The box around the pixels of one colour (or the dark ones) inside the control's edges.
RECT InkOf(HWND control, std::uint32_t colour, int inset = 3) {
    const SIZE s = SizeOf(control);
    // Starts inside out, so the first match sets all four sides. A single match at 7,4 gives {7,
    // 4, 8, 5}, with right and bottom exclusive. Without a match right stays 0, which callers read
    // as no ink.
    RECT box{s.cx, s.cy, 0, 0};
    // The inset keeps the control's own edges out of the search. The default of 3 clears the three
    // lines of a default button's edge; callers that measure a caption pass 5, which also clears
    // the focus rectangle four pixels in.
    for (int y = inset; y < s.cy - inset; ++y)
        for (int x = inset; x < s.cx - inset; ++x)
            if (Matches(ht::PixelAt(control, x, y), colour)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

int TextWidth(HWND control, const char *text) {
    HDC dc = GetDC(control);
    // A fresh device context holds the system font, so without this the width would be measured in
    // another font than the one the control draws with.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    ReleaseDC(control, dc);
    return size.cx;
}

// Moves the pointer onto a point of the control with that id and presses or releases there;
// the place is found when the time comes.
void Press(std::uint64_t at, int id, int x, int y, bool down) {
    // Everything is captured by value, since Press returns long before the call runs. The
    // coordinates are relative to the control's client area.
    ht::ScheduleCall(at, [id, x, y, down] {
        POINT p{x, y};
        ClientToScreen(Item(id), &p);
        ht::ScheduleMouseMove(ht::Now(), p.x, p.y);
        // The button follows one tick after the move, so the pointer is already on the control
        // when it goes down or up. A Press at t + 100 takes effect at t + 101, and checks need to
        // come later than that.
        ht::ScheduleButton(ht::Now() + 1, ht::Button::Left, down);
    });
}

TEST(Controls, PushButtonsHaveThePlatformsEdgesPressedLookAndFocus) {
    RunIsolated([] {
        const auto t = ht::Now();
        RECT released{};
        ht::ScheduleCall(t + 50, [&] {
            HWND ok = Item(IDOK), save = Item(20), off = Item(30);
            const SIZE s = SizeOf(ok);
            // The default button: a black frame around the raised edge.
            EXPECT_EQ(ht::PixelAt(ok, 0, 0), Sys(COLOR_WINDOWFRAME));
            EXPECT_EQ(ht::PixelAt(ok, 1, 1), Sys(COLOR_3DLIGHT));
            EXPECT_EQ(ht::PixelAt(ok, 2, 2), Sys(COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(ht::PixelAt(ok, s.cx - 1, s.cy - 1), Sys(COLOR_WINDOWFRAME));
            EXPECT_EQ(ht::PixelAt(ok, s.cx - 2, s.cy - 2), Sys(COLOR_3DDKSHADOW));
            EXPECT_EQ(ht::PixelAt(ok, s.cx - 3, s.cy - 3), Sys(COLOR_BTNSHADOW));
            // Another button: the raised edge alone.
            EXPECT_EQ(ht::PixelAt(save, 0, 0), Sys(COLOR_3DLIGHT));
            EXPECT_EQ(ht::PixelAt(save, 1, 1), Sys(COLOR_BTNHIGHLIGHT));
            EXPECT_EQ(ht::PixelAt(save, s.cx - 1, s.cy - 1), Sys(COLOR_3DDKSHADOW));
            EXPECT_EQ(ht::PixelAt(save, s.cx - 2, s.cy - 2), Sys(COLOR_BTNSHADOW));
            // The caption in the middle, its mnemonic's underline under the S only: the
            // lowest row of ink (no letter of "Save" goes below the baseline).
            released = InkOf(save, kDark, 5);
            EXPECT_NEAR((released.left + released.right) / 2.0, s.cx / 2.0, 2);
            EXPECT_NEAR((released.top + released.bottom) / 2.0, s.cy / 2.0, 3);
            const int s_width = TextWidth(save, "S");
            int underline = 0;
            for (int x = 0; x < s.cx; ++x)
                underline += ht::PixelAt(save, x, released.bottom - 1) == Sys(COLOR_BTNTEXT);
            EXPECT_GE(underline, s_width - 2) << s_width;
            EXPECT_LE(underline, s_width + 1) << s_width;
            // Disabled: engraved, grey over a white shadow, and nothing dark.
            EXPECT_EQ(InkOf(off, kDark).right, 0);
            EXPECT_GT(InkOf(off, Sys(COLOR_BTNSHADOW)).right, 0);
            EXPECT_GT(InkOf(off, Sys(COLOR_BTNHIGHLIGHT)).right, 0);
        });
        // Held down: the focus, and with it the default frame, a flat shadow frame inside
        // it, and the caption one pixel down and right.
        Press(t + 100, 20, 10, 10, true);
        ht::ScheduleCall(t + 110, [&] {
            HWND save = Item(20);
            EXPECT_EQ(GetFocus(), save);
            EXPECT_EQ(ht::PixelAt(save, 0, 0), Sys(COLOR_WINDOWFRAME));
            EXPECT_EQ(ht::PixelAt(save, 1, 1), Sys(COLOR_BTNSHADOW));
            EXPECT_EQ(ht::PixelAt(save, 2, 2), Sys(COLOR_BTNFACE));
            const RECT pressed = InkOf(save, kDark, 5);
            // Told by the right and top of the letters: the mnemonic's underline, which
            // begins left of the S, falls below the rows looked at once it moves down.
            EXPECT_EQ(pressed.right, released.right + 1);
            EXPECT_EQ(pressed.top, released.top + 1);
        });
        Press(t + 120, 20, 10, 10, false);
        ht::ScheduleCall(t + 130, [&] {
            // Released, it keeps the focus: a dotted rectangle three pixels inside the frame.
            HWND save = Item(20);
            EXPECT_EQ(ht::PixelAt(save, 1, 1), Sys(COLOR_3DLIGHT)) << "raised again";
            EXPECT_EQ(ht::PixelAt(save, 4, 4), 0u);
            EXPECT_EQ(ht::PixelAt(save, 5, 4), Sys(COLOR_BTNFACE));
            EXPECT_EQ(ht::PixelAt(save, 6, 4), 0u);
            EXPECT_EQ(ht::PixelAt(save, 4, 6), 0u);
        });
        ht::ScheduleKey(t + 200, VK_ESCAPE, true);
        EXPECT_EQ(RunControls(), IDCANCEL);
    });
}

TEST(Controls, ALabelWrapsItsWordsOntoTheNextLine) {
    RunIsolated([] {
        ht::ScheduleCall(ht::Now() + 50, [] {
            HWND label = Item(100);
            const SIZE s = SizeOf(label);
            HDC dc = GetDC(label);
            // The line height and ascent below are those of the label's own font, so it must be
            // selected before the metrics are read.
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)));
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            ReleaseDC(label, dc);
            // Counts black pixels in the rows from the first argument up to, but not including,
            // the second. The end is cut to the label's height, so no row outside the control is
            // read.
            auto ink_rows = [&](int from, int to) {
                int n = 0;
                for (int y = from; y < std::min<int>(to, s.cy); ++y)
                    for (int x = 0; x < s.cx; ++x)
                        n += ht::PixelAt(label, x, y) == 0;
                return n;
            };
            // Both lines need more than 20 black pixels, so a stray dot or the tail of a letter
            // from the line above is not enough to pass as text.
            EXPECT_GT(ink_rows(0, tm.tmHeight), 20) << "the first line";
            EXPECT_GT(ink_rows(tm.tmHeight, 2 * tm.tmHeight), 20) << "the second line";
            // The N's underline, one row below the first line's baseline.
            int underline = 0;
            for (int x = 0; x < s.cx; ++x)
                underline += ht::PixelAt(label, x, tm.tmAscent + 1) == 0;
            // There is only a lower bound here, because letters that reach below the baseline,
            // such as the p in wraps, may add ink to the same row.
            EXPECT_GE(underline, TextWidth(label, "N") - 2);
        });
        ht::ScheduleKey(ht::Now() + 100, VK_ESCAPE, true);
        EXPECT_EQ(RunControls(), IDCANCEL);
    });
}

// The range is half open, with the lower position first whichever way it was made. Two equal
// numbers mean a bare caret.
std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD from = 0, to = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return {from, to};
}

// One call spans up to four ticks: Shift goes down at the given time, the key is pressed and
// released one and two ticks later, and Shift is let go on the third. Callers leave at least ten
// ticks between calls.
void Key(std::uint64_t at, UINT vk, bool shift = false) {
    if (shift)
        ht::ScheduleKey(at, VK_SHIFT, true);
    ht::ScheduleKey(at + 1, vk, true);
    ht::ScheduleKey(at + 2, vk, false);
    if (shift)
        ht::ScheduleKey(at + 3, VK_SHIFT, false);
}

TEST(Controls, TheEditCaretBlinksThenRestsAndSelectionsFollowKeysAndPointer) {
    RunIsolated([] {
        const auto t = ht::Now();
        const UINT blink = GetCaretBlinkTime();
        // The sample times below are built on this period, so another value would make them
        // meaningless.
        EXPECT_EQ(blink, 530u);
        ht::ScheduleTyping(t + 50, "hello world");
        // Snapshots by their offset from t. Typing at 50 restarts the blink, so the caret shows
        // until about 580, is hidden until about 1110 and then shows again; 300, 800 and 1300 fall
        // inside those spans. The last three lie one period apart, so a caret that still blinked
        // would differ between them.
        std::map<int, std::vector<std::uint32_t>> seen;
        // Typing restarts the blink: shown, hidden after one period, shown after two.
        for (int at : {300, 800, 1300, 6000, 6000 + 530, 6000 + 1060})
            ht::ScheduleCall(t + at, [&seen, at] { seen[at] = Snapshot(Item(10)); });
        ht::ScheduleCall(t + 7200, [&] {
            // Checked first because operator[] would otherwise add an empty snapshot for a missing
            // time, and two empty ones would compare equal.
            ASSERT_EQ(seen.size(), 6u);
            EXPECT_EQ(seen[300], seen[1300]);
            EXPECT_NE(seen[300], seen[800]) << "the caret is off for one period";
            int changed = 0;
            for (std::size_t i = 0; i < seen[300].size(); ++i)
                changed += seen[300][i] != seen[800][i];
            // The caret is a thin column, so the change must be larger than a few stray pixels and
            // smaller than a letter's worth of repainting.
            EXPECT_GT(changed, 5);
            EXPECT_LT(changed, 20) << "only the caret's column";
            // Five seconds after the last change it stays on.
            EXPECT_EQ(seen[6000], seen[6530]);
            EXPECT_EQ(seen[6530], seen[7060]);
            EXPECT_EQ(seen[6000], seen[300]);
            EXPECT_EQ(Selection(Item(10)), std::make_pair(DWORD{11}, DWORD{11}));
        });
        // Shift+Left three times selects "rld".
        for (int i = 0; i < 3; ++i)
            Key(t + 7300 + 10 * i, VK_LEFT, true);
        ht::ScheduleCall(t + 7350, [] {
            HWND edit = Item(10);
            // The caret went from 11 to 8 while the other end stayed at 11. The last key of the
            // loop is over at t + 7323, before this check.
            EXPECT_EQ(Selection(edit), std::make_pair(DWORD{8}, DWORD{11}));
            EXPECT_GT(InkOf(edit, Sys(COLOR_HIGHLIGHT)).right, 0) << "the selection shows";
            // Dragging over "hello" selects it.
            const int inset = 3;
            // The button goes down at the left edge of the text and comes up at the measured width
            // of hello, which is the boundary after its o. The pointer moves between the two while
            // the button is down, and that makes it a drag giving 0 to 5.
            Press(ht::Now() + 10, 10, inset, 6, true);
            Press(ht::Now() + 20, 10, inset + TextWidth(edit, "hello"), 6, false);
        });
        ht::ScheduleCall(
            t + 7500, [] { EXPECT_EQ(Selection(Item(10)), std::make_pair(DWORD{0}, DWORD{5})); });
        // A text wider than the box scrolls to keep the caret in view, both ways.
        ht::ScheduleTyping(t + 7600, "a long line of words that the box cannot hold at once");
        Key(t + 7650, VK_END);
        // Equal pictures need the caret in the same phase. The two taken at the end come 49 and 99
        // ticks after their End key, well within the first blink period of 530.
        std::vector<std::uint32_t> at_end, at_home;
        ht::ScheduleCall(t + 7700, [&] { at_end = Snapshot(Item(10)); });
        Key(t + 7800, VK_HOME);
        ht::ScheduleCall(t + 7900, [&] {
            at_home = Snapshot(Item(10));
            EXPECT_NE(at_end, at_home);
            // With null pointers the answer is in the return value, start in the low word and end
            // in the high word, so 0 means that both are at the start.
            EXPECT_EQ(SendMessageA(Item(10), EM_GETSEL, 0, 0), 0) << "the caret at the start";
        });
        Key(t + 8000, VK_END);
        ht::ScheduleCall(t + 8100, [&] { EXPECT_EQ(Snapshot(Item(10)), at_end); });
        ht::ScheduleKey(t + 8200, VK_ESCAPE, true);
        EXPECT_EQ(RunControls(), IDCANCEL);
    });
}

// A double click takes the word that the character left of the clicked boundary belongs to,
// with the blanks after it; a hyphen ends a word, other marks do not. The cases are the
// platform's answers, measured with its edit box under Wine.
TEST(Controls, ADoubleClickSelectsTheWordAsThePlatformsEditBoxDoes) {
    struct Case {
        const char *text;
        int at; // the boundary clicked, just right of it
        DWORD from, to;
    };
    static const Case kCases[] = {
        {"hello big world", 7, 6, 10},
        {"hello big world", 6, 0, 6},
        {"hello big world", 9, 6, 10},
        {"hello big world", 13, 10, 15},
        {"hello big.world  end", 12, 6, 17},
        {"hello big.world  end", 16, 6, 17},
        {"a-b c_d e,f", 1, 0, 2},
        {"a-b c_d e,f", 3, 2, 4},
        {"a-b c_d e,f", 6, 4, 8},
        {"a-b c_d e,f", 10, 8, 11},
    };
    RunIsolated([] {
        std::uint64_t t = ht::Now() + 50;
        for (const Case &c : kCases) {
            ht::ScheduleCall(t, [&c] {
                HWND edit = Item(10);
                SetWindowTextA(edit, c.text);
                HDC dc = GetDC(edit);
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
                TEXTMETRICA tm{};
                GetTextMetricsA(dc, &tm);
                ReleaseDC(edit, dc);
                // The edge, then half an average character of margin, as the box lays it out.
                const int x = 2 + tm.tmAveCharWidth / 2 +
                              TextWidth(edit, std::string(c.text, c.at).c_str()) + 1;
                for (int i = 0; i < 2; ++i) {
                    Press(ht::Now() + 1 + 4 * i, 10, x, 6, true);
                    Press(ht::Now() + 3 + 4 * i, 10, x, 6, false);
                }
            });
            ht::ScheduleCall(t + 40, [&c] {
                SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
                EXPECT_EQ(Selection(Item(10)), std::make_pair(c.from, c.to));
            });
            t += 60;
        }
        ht::ScheduleKey(t, VK_ESCAPE, true);
        ht::ScheduleKey(t + 1, VK_ESCAPE, false);
        EXPECT_EQ(RunControls(), IDCANCEL);
    });
}

// The selection changes and double clicks the lists report, as they come.
std::vector<WPARAM> *notes = nullptr;

// Stores the whole wParam, so a test can check the control id and the code at once, then passes
// the message on to Proc, which ends the dialog. The combo box's selection and double click codes
// have the same values as the list's, so one test covers both controls.
INT_PTR CALLBACK ListsProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const WORD code = HIWORD(wparam);
    if (message == WM_COMMAND && (LOWORD(wparam) == 40 || LOWORD(wparam) == 41) && notes &&
        (code == LBN_SELCHANGE || code == LBN_DBLCLK))
        notes->push_back(wparam);
    return Proc(dialog, message, wparam, lparam);
}

std::string ItemText(HWND list, int index) {
    char text[64] = {};
    // LB_GETTEXT is not told the size of the buffer, so the items used here must stay shorter than
    // 64 characters. An index out of range gives LB_ERR, which becomes a text that no item has.
    const LRESULT n = SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return n == LB_ERR ? "(error)" : text;
}

TEST(Controls, ListsKeepTheirItemsInOrderAndTellOfTheirSelection) {
    static const TemplateBytes lists(
        kBox, 10, 10, 160, 90, "Lists",
        {
            {0x0083, "", 40, kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY,
             5, 5, 70, 40},
            {0x0085, "", 41, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 80, 5, 70, 50},
        });
    RunIsolated([] {
        std::vector<WPARAM> seen;
        // A global pointer, because ListsProc is a plain callback and the scheduled lambdas
        // capture nothing. It must be set before the dialog starts.
        notes = &seen;
        ht::ScheduleCall(ht::Now() + 20, [] {
            HWND dialog = ht::FindDialog("Lists");
            HWND list = GetDlgItem(dialog, 40);
            // Sorted without regard to case; the index where each went comes back.
            for (const char *name : {"pear", "Apple", "fig", "banana"})
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            // Apple, banana, Cherry, fig, pear: index 2. An order that put capitals first would
            // have given 1.
            EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Cherry")), 2);
            EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 5);
            EXPECT_EQ(ItemText(list, 0), "Apple");
            EXPECT_EQ(ItemText(list, 4), "pear");
            EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 2, 0), 6);
            EXPECT_EQ(SendMessageA(list, LB_GETTEXTLEN, 5, 0), LB_ERR);
            EXPECT_EQ(ItemText(list, 9), "(error)");
            // Inserting keeps the place asked for; finding starts after the index and wraps.
            EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);
            EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 99, reinterpret_cast<LPARAM>("x")),
                      LB_ERR);
            EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("B")),
                      2);
            // The search begins at pear, the item after index 4, finds nothing there and wraps
            // round to Apple at 0.
            EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>("a")), 0);
            EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("FIG")),
                      4);
            EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>("fi")),
                      LB_ERR);
            // The selection moves with deletions before it and goes with its item.
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
            // Index 4 is fig. Deleting zz at 1 leaves five items and moves fig to 3; deleting 3
            // then removes fig itself, and the selection with it.
            EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 4, 0), 4);
            EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 1, 0), 5);
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 3);
            EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 3, 0), 4);
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
            EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 1, 77), 0);
            EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 77);
            EXPECT_TRUE(notes->empty()) << "messages from the program notify nothing";
            // Now: Apple, banana, Cherry, pear. The user takes over.
            SetFocus(list);
            notes->clear();
        });
        // Taken before the dialog runs, so the keys come after the setup at 20: they go down at
        // 40, 50 and 60, the c is typed at 70 and the check follows at 80.
        std::uint64_t at = ht::Now() + 40;
        for (UINT vk : {UINT{VK_DOWN}, UINT{VK_END}, UINT{VK_HOME}}) {
            ht::ScheduleKey(at, vk, true);
            ht::ScheduleKey(at + 1, vk, false);
            at += 10;
        }
        ht::ScheduleTyping(at, "c");
        ht::ScheduleCall(at + 10, [] {
            HWND list = GetDlgItem(ht::FindDialog("Lists"), 40);
            EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2) << "typed c: Cherry";
            const WPARAM change = MAKEWPARAM(40, LBN_SELCHANGE);
            // Down, End, Home and the typed c each moved the selection, which makes four reports.
            EXPECT_EQ(std::count(notes->begin(), notes->end(), change), 4);
            // A double click on the second row selects it and says so twice over.
            notes->clear();
            HDC dc = GetDC(list);
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
            TEXTMETRICA tm{};
            GetTextMetricsA(dc, &tm);
            ReleaseDC(list, dc);
            // The middle of the second row: a border of 2, one full row and half of another. With
            // a row height of 13 that is 2 + 13 + 6 = 21.
            POINT p{10, 2 + tm.tmHeight + tm.tmHeight / 2};
            ClientToScreen(list, &p);
            const auto now = ht::Now();
            ht::ScheduleMouseMove(now, p.x, p.y);
            for (int i = 0; i < 2; ++i) {
                ht::ScheduleButton(now + 1 + 2 * i, ht::Button::Left, true);
                ht::ScheduleButton(now + 2 + 2 * i, ht::Button::Left, false);
            }
        });
        ht::ScheduleCall(at + 40, [] {
            HWND dialog = ht::FindDialog("Lists");
            EXPECT_EQ(SendDlgItemMessageA(dialog, 40, LB_GETCURSEL, 0, 0), 1);
            // The first click selects and the second reports the double click without a further
            // selection change, so the order and the length of the record both matter.
            EXPECT_EQ(*notes, (std::vector<WPARAM>{MAKEWPARAM(40, LBN_SELCHANGE),
                                                   MAKEWPARAM(40, LBN_DBLCLK)}));
            // The combo box: its text is the selected item's, and no other text is taken.
            HWND combo = GetDlgItem(dialog, 41);
            for (const char *name : {"one", "two"})
                SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
            char text[16] = {};
            GetWindowTextA(combo, text, sizeof text);
            EXPECT_STREQ(text, "two");
            EXPECT_EQ(SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("three")),
                      CB_ERR);
            EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0), 3);
            EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
            SendMessageA(combo, CB_RESETCONTENT, 0, 0);
            GetWindowTextA(combo, text, sizeof text);
            EXPECT_STREQ(text, "");
            EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
        });
        // More items than rows: the scroll bar shows; its arrows and track scroll the list
        // and leave the selection alone.
        ht::ScheduleCall(at + 50, [] {
            HWND list = GetDlgItem(ht::FindDialog("Lists"), 40);
            const LRESULT before = SendMessageA(list, LB_GETCURSEL, 0, 0);
            RECT r;
            GetClientRect(list, &r);
            const int bar = GetSystemMetrics(SM_CXVSCROLL);
            // Four items fit into the box, so the place of the bar must not have the bar's colour
            // yet.
            EXPECT_NE(ht::PixelAt(list, r.right - bar / 2 - 2, r.bottom / 2), Sys(COLOR_SCROLLBAR))
                << "no bar while everything fits";
            // Adds the twelve items ddd to ooo. All of them sort after banana, the selected item
            // at index 1, so adding them does not shift the selection.
            for (char c = 'd'; c <= 'o'; ++c) {
                const std::string name(3, c);
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            }
            auto click = [&](int x, int y, std::uint64_t when) {
                POINT p{x, y};
                ClientToScreen(list, &p);
                ht::ScheduleMouseMove(when, p.x, p.y);
                ht::ScheduleButton(when + 1, ht::Button::Left, true);
                ht::ScheduleButton(when + 2, ht::Button::Left, false);
            };
            const int x = r.right - 2 - bar / 2;
            click(x, r.bottom - 2 - bar / 2, ht::Now() + 10);  // the down arrow
            click(x, r.bottom - 2 - bar - 2, ht::Now() + 400); // the track below the thumb
            // Captures by value, because this check runs after the enclosing call and its locals
            // are gone. It falls between the click on the arrow, which ends at 12, and the one on
            // the track, which starts at 400.
            ht::ScheduleCall(ht::Now() + 20, [list, before] {
                EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
                EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), before);
            });
            ht::ScheduleCall(ht::Now() + 410, [list] {
                EXPECT_GT(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 2) << "a page further";
            });
        });
        // Later than the last check, which runs at about at + 460; an earlier Esc would close the
        // dialog before it.
        ht::ScheduleKey(at + 600, VK_ESCAPE, true);
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, lists.Get(), nullptr, ListsProc, 0), IDCANCEL);
        // The vector goes out of scope here, so the pointer must not outlive it.
        notes = nullptr;
    });
}

} // namespace
