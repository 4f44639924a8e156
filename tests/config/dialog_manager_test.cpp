// The dialog manager through its public functions: templates made in memory, real keys and
// clicks from the runtime's script, the modal loop of DialogBoxIndirectParamA.
#include "dialog_template_builder.h"
#include "isolated_run.h"

#include <hostwin/testing.h>

#include "user/dialog_template.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace dialog_test;
namespace ht = hostwin::testing;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_SYSMENU gives the box the close command that the SC_CLOSE step posts, and DS_SETFONT makes
// the template carry a point size and a face name, which the parser test reads back as 8 and
// "Helv".
constexpr DWORD kBox = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Most expectations here lean on this item list. Tab order is item order: 10, 20, 1, 2, 11 and
// round to 10, as label 100 has no WS_TABSTOP and 30 is disabled. WS_GROUP on 20 and on 11 makes
// 20, 1 and 2 one arrow-key group. Box 10 is narrow and lacks ES_AUTOHSCROLL so that typing can
// fill it. Adding or moving an item changes the focus sequences, the item count and the indices
// checked by the parser test.
const TemplateBytes &SampleTemplate() {
    static const TemplateBytes t(
        kBox, 10, 10, 160, 100, "Sample",
        {
            {0x0082, "&Name:", 100, kChild, 5, 5, 30, 8},
            {0x0081, "", 10, kChild | WS_BORDER | WS_TABSTOP, 40, 4, 22, 12},
            {0x0080, "&Apply", 20, kChild | WS_TABSTOP | WS_GROUP, 5, 30, 40, 14},
            {0x0080, "OK", 1, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 50, 30, 40, 14},
            {0x0080, "Cancel", 2, kChild | WS_TABSTOP, 95, 30, 40, 14},
            {0x0081, "", 11, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_GROUP, 5, 60, 60,
             12},
            {0x0080, "Off", 30, kChild | WS_TABSTOP | WS_DISABLED, 70, 60, 30, 14},
        });
    return t;
}

// What the sample dialog's procedure saw.
struct Seen {
    // The high word is BN_CLICKED, which is 0, so each entry equals the plain control id and can
    // be compared with 20 or IDCANCEL.
    std::vector<WPARAM> commands;                 // the wParam of every WM_COMMAND with BN_CLICKED
    std::vector<int> focus;                       // the focused control's id at each probe
    std::vector<std::string> texts;               // box 10's text at each probe
    std::function<void(HWND)> on_init;            // extra work at WM_INITDIALOG
    std::function<bool(HWND, WPARAM)> on_command; // true: handled, do not end
    // TRUE lets the dialog manager give the focus to the first tab stop; FALSE says the procedure
    // has placed it itself.
    INT_PTR init_answer = TRUE;
};
// SampleProc and the probes made by Script go through this pointer without a null check, so a test
// sets it to a live Seen before it runs a dialog with that procedure.
Seen *seen = nullptr;

// Records what arrives in the current Seen, then lets the test's hooks act before the default
// handling.
INT_PTR CALLBACK SampleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (seen->on_init)
            seen->on_init(dialog);
        return seen->init_answer;
    case WM_COMMAND:
        // Edit notifications such as EN_CHANGE have a nonzero high word and are left out of this
        // list, though on_command below still gets them.
        if (HIWORD(wParam) == BN_CLICKED)
            seen->commands.push_back(wParam);
        // Asked for every WM_COMMAND, notifications included. Answering true skips the EndDialog
        // below, which lets a test keep the dialog open or end it with a result of its own.
        if (seen->on_command && seen->on_command(dialog, wParam))
            return TRUE;
        // The whole wParam is compared, so a notification cannot match. The id itself becomes the
        // dialog's result, while any other button, such as 20, leaves the dialog running until a
        // later Esc.
        if (wParam == IDOK || wParam == IDCANCEL)
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

// Blocks in the modal loop until the dialog ends. Keys, clicks and probes must therefore be
// scheduled before this call, and something among them has to end the dialog.
INT_PTR RunSample(HWND owner = nullptr) {
    return DialogBoxIndirectParamA(GetModuleHandleA(nullptr), SampleTemplate().Get(), owner,
                                   SampleProc, 0x1234);
}

// A step of the user's script, 20 ms apart.
struct Step {
    // The helpers below fill this struct by position, {vk, shift, alt}, so the order of the first
    // three fields matters.
    UINT vk = 0;
    bool shift = false;
    bool alt = false;
    bool probe = false; // note the focus instead of pressing a key
    // Zero means no command. SC_CLOSE posts WM_SYSCOMMAND as the close box does; any other nonzero
    // value posts WM_CLOSE.
    UINT syscommand = 0;
};
Step Key(UINT vk) {
    return {vk};
}
Step ShiftKey(UINT vk) {
    return {vk, true};
}
Step AltKey(UINT vk) {
    return {vk, false, true};
}
Step Probe() {
    Step s;
    s.probe = true;
    return s;
}

// Only puts events on the schedule; they happen later, inside RunSample's loop. The first step
// falls at 20 ms and the second at 40, so for {Probe(), Key(VK_TAB)} the probe runs at 20, Tab
// goes down at 41 and up at 42. A step uses at most 3 ms of its 20, which keeps steps from
// overlapping and lets a probe see the full effect of the key before it.
void Script(const std::vector<Step> &steps) {
    std::uint64_t at = ht::Now() + 20;
    for (const auto &step : steps) {
        if (step.probe) {
            ht::ScheduleCall(at, [] {
                seen->focus.push_back(GetDlgCtrlID(GetFocus()));
                char text[64];
                // The dialog is looked up when the probe fires, because it does not exist yet
                // while the script is being written.
                GetDlgItemTextA(ht::FindDialog("Sample"), 10, text, sizeof text);
                seen->texts.push_back(text);
            });
        } else if (step.syscommand) {
            // Copied out of the step, since the vector passed to Script is often a temporary that
            // is gone before the scheduled call runs.
            const UINT command = step.syscommand;
            ht::ScheduleCall(at, [command] {
                HWND dialog = ht::FindDialog("Sample");
                // Posted rather than sent, so that the message is taken from the queue by the
                // dialog's own modal loop.
                if (command == SC_CLOSE)
                    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                else
                    PostMessageA(dialog, WM_CLOSE, 0, 0);
            });
        } else {
            // Shift goes down 1 ms before the key and comes up 1 ms after it, so it is held for
            // both the key's press and its release.
            if (step.shift)
                ht::ScheduleKey(at, VK_SHIFT, true);
            ht::ScheduleKey(at + 1, step.vk, true, step.alt);
            ht::ScheduleKey(at + 2, step.vk, false, step.alt);
            if (step.shift)
                ht::ScheduleKey(at + 3, VK_SHIFT, false);
        }
        at += 20;
    }
}

// The two lists must match the whole of what Seen recorded, so an unexpected extra command fails a
// case as surely as a missing one. An empty focus list belongs to a case without probes.
struct KeyCase {
    const char *name;
    std::vector<Step> steps;
    std::vector<int> focus;
    std::vector<WPARAM> commands;
    INT_PTR result;
};

TEST(DialogManager, KeysMoveTheFocusAndGiveCommands) {
    Step close_box;
    close_box.syscommand = SC_CLOSE;
    Step close_message;
    // Any nonzero value other than SC_CLOSE would do here: it selects the WM_CLOSE branch in
    // Script.
    close_message.syscommand = 1;
    // In the arrow case Tab moves from 10 to 20, Down goes to 1, Right to 2, Down wraps to 20 and
    // Up wraps back to 2; box 11 starts the next group and is not entered. Shift+Tab from 10 wraps
    // backwards to 11, then passes disabled 30 and reaches 2. Where 20 is clicked, SampleProc does
    // not end the dialog, so those cases need the closing Esc and expect both commands.
    const KeyCase cases[] = {
        {"tab order skips labels and disabled controls",
         {Probe(), Key(VK_TAB), Probe(), Key(VK_TAB), Probe(), Key(VK_TAB), Probe(), Key(VK_TAB),
          Probe(), Key(VK_TAB), Probe(), Key(VK_ESCAPE)},
         {10, 20, 1, 2, 11, 10},
         {IDCANCEL},
         IDCANCEL},
        {"shift+tab goes back",
         {ShiftKey(VK_TAB), Probe(), ShiftKey(VK_TAB), Probe(), Key(VK_ESCAPE)},
         {11, 2},
         {IDCANCEL},
         IDCANCEL},
        {"enter in a box gives IDOK", {Key(VK_RETURN)}, {}, {IDOK}, IDOK},
        {"enter on another push button gives its id",
         {Key(VK_TAB), Key(VK_RETURN), Key(VK_ESCAPE)},
         {},
         {20, IDCANCEL},
         IDCANCEL},
        {"arrows stay in the group",
         {Key(VK_TAB), Key(VK_DOWN), Probe(), Key(VK_RIGHT), Probe(), Key(VK_DOWN), Probe(),
          Key(VK_UP), Probe(), Key(VK_ESCAPE)},
         {1, 2, 20, 2},
         {IDCANCEL},
         IDCANCEL},
        {"a label's mnemonic focuses the next tab stop",
         {Key(VK_TAB), Key(VK_TAB), AltKey('N'), Probe(), Key(VK_ESCAPE)},
         {10},
         {IDCANCEL},
         IDCANCEL},
        {"a button's mnemonic clicks it",
         {AltKey('A'), Probe(), Key(VK_ESCAPE)},
         {20},
         {20, IDCANCEL},
         IDCANCEL},
        {"without Alt a letter is a mnemonic when the focus takes no characters",
         {Key(VK_TAB), Key('N'), Probe(), Key(VK_ESCAPE)},
         {10},
         {IDCANCEL},
         IDCANCEL},
        {"space clicks the focused button",
         {Key(VK_TAB), Key(VK_SPACE), Key(VK_ESCAPE)},
         {},
         {20, IDCANCEL},
         IDCANCEL},
        {"the close box gives IDCANCEL", {close_box}, {}, {IDCANCEL}, IDCANCEL},
        {"WM_CLOSE gives IDCANCEL", {close_message}, {}, {IDCANCEL}, IDCANCEL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunIsolated([&] {
            // Declared inside the run, so each case starts with empty lists, and it outlives the
            // RunSample call that fills it.
            Seen s;
            seen = &s;
            Script(c.steps);
            EXPECT_EQ(RunSample(), c.result);
            EXPECT_EQ(s.focus, c.focus);
            EXPECT_EQ(s.commands, c.commands);
            // With no name given this looks for any dialog, so it also catches one left open under
            // another caption.
            EXPECT_EQ(ht::FindDialog(), nullptr);
        });
    }
}

TEST(DialogManager, InitDialogGetsTheParameterAndTheFirstTabStop) {
    RunIsolated([] {
        Seen s;
        seen = &s;
        s.on_init = [](HWND dialog) {
            // The focus is assigned after the procedure has answered WM_INITDIALOG, which is why a
            // TRUE or FALSE answer can still decide it.
            EXPECT_EQ(GetFocus(), nullptr);
            EXPECT_FALSE(IsWindowVisible(dialog)); // shown once set up
        };
        Script({Probe(), Key(VK_ESCAPE)});
        RunSample();
        // The label comes first in the template but is no tab stop, so the focus lands on box 10.
        EXPECT_EQ(s.focus, std::vector<int>{10});

        // The second dialog gets a record of its own, and the pointer has to be switched before
        // its script runs.
        Seen quiet;
        seen = &quiet;
        quiet.init_answer = FALSE;
        quiet.on_init = [](HWND dialog) { SetFocus(GetDlgItem(dialog, 2)); };
        Script({Probe(), Key(VK_ESCAPE)});
        RunSample();
        EXPECT_EQ(quiet.focus, std::vector<int>{2}); // the procedure chose the focus itself
    });
}

TEST(DialogManager, EndDialogEndsOnceTheProcedureReturned) {
    RunIsolated([] {
        Seen s;
        seen = &s;
        s.on_command = [](HWND dialog, WPARAM wParam) {
            // Answering false passes other commands to SampleProc's default handling, so an Esc
            // reaching a dialog that was still running would give IDCANCEL instead of 77.
            if (wParam != 20)
                return false;
            EXPECT_TRUE(EndDialog(dialog, 77));
            // Still there while the procedure runs, but no longer shown.
            EXPECT_TRUE(IsWindow(dialog));
            EXPECT_FALSE(IsWindowVisible(dialog));
            EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 10)), 10);
            return true;
        };
        Script({AltKey('A'), Key(VK_ESCAPE)});
        EXPECT_EQ(RunSample(), 77);
        EXPECT_EQ(s.commands, std::vector<WPARAM>{20}); // the Esc came after the end
        // Without a dialog to end, the call reports failure.
        EXPECT_FALSE(EndDialog(nullptr, 1));
    });
}

// Leaves a note for each mouse press or key press the owner receives; the test reads the notes
// back from the outcome once the run is over.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN)
        scenario::Note("owner got " + std::to_string(message));
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(DialogManager, TheOwnerIsDisabledWhileTheDialogRuns) {
    auto outcome = RunIsolated([] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "Owner";
        RegisterClassA(&wc);
        // A popup without caption or border at 0,0 has its client area start at the screen's
        // origin. The mapped template position can therefore be compared with the dialog's screen
        // rectangle without adding an offset.
        HWND owner = CreateWindowExA(0, "Owner", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                     nullptr, nullptr, nullptr, nullptr);
        Seen s;
        seen = &s;
        s.on_init = [owner](HWND dialog) {
            RECT r;
            GetWindowRect(dialog, &r);
            // Placed from the owner's client area, in dialog units of the font.
            RECT place{10, 10, 0, 0};
            MapDialogRect(dialog, &place);
            EXPECT_EQ(r.left, place.left);
            EXPECT_EQ(r.top, place.top);
        };
        // The script's Esc goes down at about 21 ms, so this check at 10 ms and the posted
        // messages at 20 ms both fall while the dialog is running.
        ht::ScheduleCall(ht::Now() + 10, [owner] {
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_EQ(GetActiveWindow(), ht::FindDialog("Sample"));
        });
        // Input for the owner does not reach it while the dialog runs.
        ht::ScheduleCall(ht::Now() + 20, [owner] {
            // These go straight to the owner's window instead of through the scripted mouse and
            // keyboard, so neither the pointer's place nor the focus decides where they are
            // addressed.
            PostMessageA(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 400));
            PostMessageA(owner, WM_KEYDOWN, 'A', 1);
        });
        Script({Key(VK_ESCAPE)});
        EXPECT_EQ(RunSample(owner), IDCANCEL);
        // Ending the dialog has to undo both effects: the owner can take input again and is the
        // active window.
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), owner);
    });
    for (const auto &note : outcome.notes)
        EXPECT_EQ(note.find("owner got"), std::string::npos) << note;
}

TEST(DialogManager, ClicksOnButtonsCommandAndDisabledOnesDoNothing) {
    RunIsolated([] {
        Seen s;
        seen = &s;
        // The three clicks are 20 ms apart. Button 20 is recorded but leaves the dialog open, so
        // the click on 2 still finds it and ends it; an entry for 30 in the list would mean the
        // disabled button had answered.
        ht::ScheduleDialogClick(ht::Now() + 20, 30); // disabled
        ht::ScheduleDialogClick(ht::Now() + 40, 20);
        ht::ScheduleDialogClick(ht::Now() + 60, 2);
        EXPECT_EQ(RunSample(), IDCANCEL);
        EXPECT_EQ(s.commands, (std::vector<WPARAM>{20, IDCANCEL}));
    });
}

// The edit box: typing, the caret, the selection, the width without ES_AUTOHSCROLL, and the
// notifications its parent gets.
TEST(DialogManager, EditBoxesTakeTypingAndNotify) {
    RunIsolated([] {
        Seen s;
        seen = &s;
        std::vector<WPARAM> box_notes;
        // Collects the notifications of both boxes, which Seen's command list leaves out. Button
        // commands get false, so that the Esc at the end still closes the dialog.
        s.on_command = [&box_notes](HWND, WPARAM wParam) {
            if (LOWORD(wParam) == 10 || LOWORD(wParam) == 11)
                box_notes.push_back(wParam);
            return LOWORD(wParam) == 10 || LOWORD(wParam) == 11;
        };
        // One base time for the whole script, which makes the offsets below show the real order of
        // events.
        const std::uint64_t t = ht::Now();
        // Box 10 is 22 dialog units wide: a few digits fit, then typing is refused.
        std::string kept;
        ht::ScheduleTyping(t + 20, "1234567890");
        ht::ScheduleCall(t + 30, [&box_notes, &kept] {
            char text[32];
            GetDlgItemTextA(ht::FindDialog(), 10, text, sizeof text);
            kept = text;
            // How many digits fit depends on the font, so the test takes the text that was kept as
            // its measure: from 3 to 9 characters, and a prefix of what was typed.
            EXPECT_GE(kept.size(), 3u);
            EXPECT_LT(kept.size(), 10u);
            EXPECT_EQ(kept, std::string("1234567890").substr(0, kept.size()));
            // The focus notification comes from the dialog's start. Each accepted character then
            // gives EN_UPDATE before EN_CHANGE, and the last digit, being refused, gives
            // EN_MAXTEXT. The assertion stops this callback before it indexes a list that is too
            // short.
            ASSERT_GE(box_notes.size(), 3u);
            EXPECT_EQ(box_notes[0], MAKEWPARAM(10, EN_SETFOCUS));
            EXPECT_EQ(box_notes[1], MAKEWPARAM(10, EN_UPDATE));
            EXPECT_EQ(box_notes[2], MAKEWPARAM(10, EN_CHANGE));
            EXPECT_EQ(box_notes.back(), MAKEWPARAM(10, EN_MAXTEXT));
            box_notes.clear();
        });
        // The caret stands after the last digit. Left puts it before that digit, Backspace removes
        // the one on its left, x goes in there, and Home with Delete removes the first digit.
        ht::ScheduleKey(t + 40, VK_LEFT, true);
        ht::ScheduleKey(t + 41, VK_BACK, true);
        ht::ScheduleTyping(t + 42, "x");
        ht::ScheduleKey(t + 43, VK_HOME, true);
        ht::ScheduleKey(t + 44, VK_DELETE, true);
        ht::ScheduleCall(t + 50, [&box_notes, &kept] {
            char text[32];
            GetDlgItemTextA(ht::FindDialog(), 10, text, sizeof text);
            // "1234" became "23x4": the one before the last went, x took its place, the
            // first went.
            const std::size_t n = kept.size();
            // With "12345" kept, n is 5: substr(1, 2) gives "23", then comes x, then the last
            // digit, so "23x5". The count n - 3 needs at least three kept digits, as checked
            // above.
            EXPECT_EQ(text, kept.substr(1, n - 3) + "x" + kept.substr(n - 1));
            // Emptied here so that the first entry at the next check is what the Tab out of box 10
            // causes.
            box_notes.clear();
        });
        // Tabbing into a box selects its text: typing replaces it.
        ht::ScheduleKey(t + 60, VK_TAB, true);
        // Four Tabs in all lead from 10 over 20, 1 and 2 to box 11.
        ht::ScheduleKey(t + 61, VK_TAB, true);
        ht::ScheduleKey(t + 62, VK_TAB, true);
        ht::ScheduleKey(t + 63, VK_TAB, true);
        // Box 11 has ES_AUTOHSCROLL, so the whole line is accepted although it is wider than the
        // box.
        ht::ScheduleTyping(t + 64, "a very long line that scrolls on");
        ht::ScheduleCall(t + 70, [&box_notes] {
            HWND dialog = ht::FindDialog();
            char text[64];
            GetDlgItemTextA(dialog, 11, text, sizeof text);
            EXPECT_STREQ(text, "a very long line that scrolls on");
            EXPECT_EQ(box_notes.front(), MAKEWPARAM(10, EN_KILLFOCUS));
            SetDlgItemTextA(dialog, 11, "set");
            // Positions 1 to 2 cover the "e" of "set"; replacing it with "pr" leaves "s", "pr" and
            // "t", which is "sprt", four characters long.
            SendDlgItemMessageA(dialog, 11, EM_SETSEL, 1, 2);
            SendDlgItemMessageA(dialog, 11, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("pr"));
            GetDlgItemTextA(dialog, 11, text, sizeof text);
            EXPECT_STREQ(text, "sprt");
            EXPECT_EQ(box_notes.back(), MAKEWPARAM(11, EN_CHANGE));
            EXPECT_EQ(SendDlgItemMessageA(dialog, 11, WM_GETTEXTLENGTH, 0, 0), 4);
        });
        ht::ScheduleKey(t + 80, VK_ESCAPE, true);
        EXPECT_EQ(RunSample(), IDCANCEL);
    });
}

// A text that cannot be converted is expected to give value 0 with translated FALSE. The value
// alone cannot tell that from a real zero.
struct NumberCase {
    const char *text;
    BOOL is_signed;
    UINT value;
    BOOL translated;
};

TEST(DialogManager, DialogItemNumbers) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // "42ms" gives 42. Unsigned reading refuses either sign. The limits are tested on both sides:
    // 4294967295 passes and 4294967296 fails. The row of zeros before 7 shows that overflow is
    // judged by value and not by the number of digits.
    const NumberCase cases[] = {
        {"", FALSE, 0, FALSE},
        {"42", FALSE, 42, TRUE},
        {"  \t42", FALSE, 42, TRUE},
        {"42ms", FALSE, 42, TRUE},
        {"ms", FALSE, 0, FALSE},
        {" ", FALSE, 0, FALSE},
        {"-5", FALSE, 0, FALSE},
        {"+5", FALSE, 0, FALSE},
        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE},
        {"00000000000000000007", FALSE, 7, TRUE},
        {"-5", TRUE, static_cast<UINT>(-5), TRUE},
        {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},
        {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"-", TRUE, 0, FALSE},
    };
    RunIsolated([&] {
        // A modeless dialog without a procedure is enough here: no loop runs, and the item
        // functions are called on it directly.
        HWND dialog =
            CreateDialogIndirectParamA(nullptr, SampleTemplate().Get(), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text);
            // Text set by the program is not cut to the box's width as typing is; the long row of
            // zeros would otherwise lose its 7.
            SetDlgItemTextA(dialog, 10, c.text);
            // Neither TRUE nor FALSE, so a call that failed to write its answer would be noticed.
            BOOL translated = 2;
            EXPECT_EQ(GetDlgItemInt(dialog, 10, &translated, c.is_signed), c.value);
            EXPECT_EQ(translated, c.translated);
            EXPECT_EQ(GetDlgItemInt(dialog, 10, nullptr, c.is_signed), c.value);
        }
        char text[16];
        // The same 32 bits are written twice, and the last argument decides whether they read as
        // 4294967295 or -1.
        EXPECT_TRUE(SetDlgItemInt(dialog, 10, 0xFFFFFFFFu, FALSE));
        GetDlgItemTextA(dialog, 10, text, sizeof text);
        EXPECT_STREQ(text, "4294967295");
        EXPECT_TRUE(SetDlgItemInt(dialog, 10, 0xFFFFFFFFu, TRUE));
        GetDlgItemTextA(dialog, 10, text, sizeof text);
        EXPECT_STREQ(text, "-1");
        // Starts as TRUE so that the missing control has to clear it.
        BOOL translated = TRUE;
        EXPECT_EQ(GetDlgItemInt(dialog, 999, &translated, FALSE), 0u);
        EXPECT_FALSE(translated);
        EXPECT_EQ(GetDlgItem(dialog, 999), nullptr);
        // The buffer still holds "-1" from above, so the empty string checked next shows that the
        // failed call cleared it.
        EXPECT_EQ(GetDlgItemTextA(dialog, 999, text, sizeof text), 0u);
        EXPECT_STREQ(text, "");
        EXPECT_TRUE(DestroyWindow(dialog));
    });
}

TEST(DialogManager, DialogUnitsComeFromTheFont) {
    RunIsolated([] {
        HWND dialog =
            CreateDialogIndirectParamA(nullptr, SampleTemplate().Get(), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        // The units the platform derives from the template's font: half the average width
        // of the 52 letters, rounded up, and the cell height.
        HDC dc = CreateCompatibleDC(nullptr);
        // The template asks for 8 points; at 96 dots per inch that is 8 * 96 / 72, about 10.7,
        // rounded to 11. The minus sign asks for character height rather than cell height.
        HFONT helv = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
        SelectObject(dc, helv);
        TEXTMETRICA tm{};
        SIZE letters{};
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                              &letters);
        // With a total width of 300, 300 / 26 is 11 in whole numbers, and (11 + 1) / 2 makes a
        // horizontal unit of 6 pixels.
        const int ux = (letters.cx / 26 + 1) / 2, uy = tm.tmHeight;
        EXPECT_NE(SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
        EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 10), WM_GETFONT, 0, 0),
                  SendMessageA(dialog, WM_GETFONT, 0, 0))
            << "every control has the dialog's font";
        // Adding half the divisor first rounds to nearest. With ux at 6, 167 units are 250.5
        // pixels, and (1002 + 2) / 4 gives 251.
        auto units = [](int v, int unit, int per) { return (v * unit + per / 2) / per; };
        // Four horizontal and eight vertical dialog units are one base unit each, so left and top
        // show the base units themselves; 167 and 95 test the rounding.
        RECT r{4, 8, 167, 95};
        ASSERT_TRUE(MapDialogRect(dialog, &r));
        EXPECT_EQ(r.left, ux);
        EXPECT_EQ(r.top, uy);
        EXPECT_EQ(r.right, units(167, ux, 4)); // halves round up, as MulDiv rounds
        EXPECT_EQ(r.bottom, units(95, uy, 8));
        RECT client;
        GetClientRect(dialog, &client);
        // The template's 160 by 100 is the size of the client area, with caption and frame outside
        // it. For a control, as box 10 below, the size is that of its whole window, border
        // included.
        EXPECT_EQ(client.right, units(160, ux, 4));
        EXPECT_EQ(client.bottom, units(100, uy, 8));
        RECT box;
        GetWindowRect(GetDlgItem(dialog, 10), &box);
        EXPECT_EQ(box.right - box.left, units(22, ux, 4));
        EXPECT_EQ(box.bottom - box.top, units(12, uy, 8));

        // Without DS_SETFONT the template names no font, and the dialog's units are expected to be
        // those of GetDialogBaseUnits: the width in the low word, the height in the high word.
        const TemplateBytes plain(WS_POPUP, 0, 0, 40, 40, "Plain", {});
        HWND system_font = CreateDialogIndirectParamA(nullptr, plain.Get(), nullptr, nullptr, 0);
        ASSERT_NE(system_font, nullptr);
        EXPECT_FALSE(IsWindowVisible(system_font)); // no WS_VISIBLE: a modeless one stays hidden
        RECT s{4, 8, 0, 0};
        MapDialogRect(system_font, &s);
        const LONG base = GetDialogBaseUnits();
        EXPECT_EQ(s.left, LOWORD(base));
        EXPECT_EQ(s.top, HIWORD(base));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        GetTextMetricsA(dc, &tm);
        EXPECT_EQ(s.top, tm.tmHeight) << "the system font's units";
        // Selecting the system font above has already taken this one out of the device context,
        // which must happen before it is deleted.
        DeleteObject(helv);
        DeleteDC(dc);
        // A control is not a dialog, so it has no units to map with.
        EXPECT_FALSE(MapDialogRect(GetDlgItem(dialog, 10), &s));
    });
}

TEST(DialogTemplate, EveryCutTemplateIsRefusedAndTheWholeOneRead) {
    const auto &bytes = SampleTemplate().Bytes();
    // Tries each proper prefix, from no bytes at all to one byte short. Every one must be refused,
    // which means the parser has to check the remaining length at each field, up to the very end
    // of the last item.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::span<const std::byte> cut(reinterpret_cast<const std::byte *>(bytes.data()), n);
        EXPECT_FALSE(hostwin::user::dialog::ParseTemplate(cut).has_value()) << n << " bytes";
    }
    const auto whole = hostwin::user::dialog::ParseTemplate(std::span<const std::byte>(
        reinterpret_cast<const std::byte *>(bytes.data()), bytes.size()));
    ASSERT_TRUE(whole.has_value());
    // Asserted first because the checks below index items 0 and 6.
    ASSERT_EQ(whole->items.size(), 7u);
    EXPECT_EQ(whole->title, "Sample");
    EXPECT_EQ(whole->face, "Helv");
    EXPECT_EQ(whole->point_size, 8);
    EXPECT_EQ(whole->items[0].class_name.ordinal, 0x0082);
    EXPECT_EQ(whole->items[0].title.text, "&Name:");
    EXPECT_EQ(whole->items[6].id, 30);
}

TEST(DialogManager, TemplatesThatCannotBeBuiltFail) {
    RunIsolated([] {
        const TemplateBytes unknown(kBox, 0, 0, 50, 50, "Unknown",
                                    {{0x0084, "", 5, kChild, 0, 0, 10, 10}}); // no ScrollBar here
        Seen s;
        // The procedure would need a record if one of these dialogs did start; the empty command
        // list at the end shows that none gave a command.
        seen = &s;
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, unknown.Get(), nullptr, SampleProc, 0), -1);
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, nullptr, nullptr, SampleProc, 0), -1);
        // A handle that belongs to no window. This is the failure here whose error code is checked
        // too, right after the call and before another one can change it.
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, SampleTemplate().Get(),
                                          reinterpret_cast<HWND>(0x7777), SampleProc, 0),
                  -1);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4711), nullptr, SampleProc, 0), -1);
        EXPECT_TRUE(s.commands.empty());
    });
}

TEST(MessageBoxes, AScriptedAnswerComesAtOnceOrGivesTheDefaultButton) {
    RunIsolated([] {
        // Each scripted answer serves the next message box, so it has to be set again before every
        // call.
        ht::ScriptMessageBoxAnswer(IDOK);
        EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_OK), IDOK);
        ht::ScriptMessageBoxAnswer(IDOK); // not a button of a Yes/No box
        // With the answer refused, the default button decides, and MB_DEFBUTTON2 makes that the
        // second one, No.
        EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO | MB_DEFBUTTON2), IDNO);
        ht::ScriptMessageBoxAnswer(IDCANCEL);
        EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_OKCANCEL), IDCANCEL);
        ht::ScriptMessageBoxAnswer(IDYES); // not a button of an OK box
        EXPECT_EQ(MessageBoxA(nullptr, "a", nullptr, MB_OK | MB_ICONERROR), IDOK);
        // No button set has this number, so the call fails with 0. It is also left out of the
        // record, which therefore holds four boxes after five calls.
        EXPECT_EQ(MessageBoxA(nullptr, "a", "b", 0x0F), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
        const auto &boxes = ht::MessageBoxes();
        ASSERT_EQ(boxes.size(), 4u);
        // The fourth box was given a null caption, for which the standard title is used.
        EXPECT_EQ(boxes[3].caption, "Error");
        EXPECT_EQ(boxes[3].type, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(ht::FindDialog(), nullptr) << "no box was shown";
    });
}

struct BoxAnswer {
    const char *name;
    UINT type;
    std::vector<UINT> keys; // pressed and released in turn, 30 ms apart
    int answer;
};

// With nothing scripted the box shows and waits for the user's keys.
TEST(MessageBoxes, TheUserAnswersWithTheKeysThePlatformHas) {
    // An OK box treats Esc as its one button. A Yes/No box has no Cancel, so Esc must leave it
    // open for the N that follows. In the last case Tab moves from Retry to Cancel, and Space
    // clicks it.
    const BoxAnswer cases[] = {
        {"Enter on OK", MB_OK, {VK_RETURN}, IDOK},
        {"Esc on an OK box", MB_OK | MB_ICONINFORMATION, {VK_ESCAPE}, IDOK},
        {"Esc is Cancel", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"the second default", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {"Esc does nothing without Cancel, then a mnemonic", MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},
        {"the third default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {VK_RETURN}, IDIGNORE},
        {"Tab to the next button", MB_RETRYCANCEL, {VK_TAB, VK_SPACE}, IDCANCEL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunIsolated([&] {
            // Scheduled ahead, since MessageBoxA returns only after the box has been answered.
            std::uint64_t at = ht::Now() + 50;
            for (UINT vk : c.keys) {
                ht::ScheduleKey(at, vk, true);
                ht::ScheduleKey(at + 1, vk, false);
                at += 30;
            }
            EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Question", c.type), c.answer);
            ASSERT_EQ(ht::MessageBoxes().size(), 1u);
            EXPECT_EQ(ht::MessageBoxes()[0].answer, c.answer);
            EXPECT_EQ(ht::FindDialog(), nullptr) << "the box is gone";
        });
    }
}

RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

TEST(MessageBoxes, IconTextAndButtonsAreLaidOutAsThePlatformDoes) {
    RunIsolated([] {
        const std::string text = "The file could not be written, because the folder it belongs "
                                 "in does not exist or is not yours to change. Choose another "
                                 "place for it and try again, or cancel to keep the old one.";
        // Runs while the MessageBoxA call at the end of the test is waiting; the click on Cancel
        // 50 ms later closes the box. A failed assertion in here leaves just this callback, so the
        // box still gets its click.
        ht::ScheduleCall(ht::Now() + 50, [&] {
            HWND box = ht::FindDialog("Velmora");
            ASSERT_NE(box, nullptr);
            const RECT whole = ScreenRect(box);
            // Centred on the screen.
            EXPECT_NEAR((whole.left + whole.right) / 2, 320, 1);
            EXPECT_NEAR((whole.top + whole.bottom) / 2, 240, 1);
            const auto controls = ht::DialogControls(box);
            // The text and the two buttons. The icon is no control but is painted on the box
            // itself, which is why its pixels are read from the box below.
            ASSERT_EQ(controls.size(), 3u);
            const RECT label = ScreenRect(controls[0]);
            const RECT retry = ScreenRect(GetDlgItem(box, IDRETRY));
            const RECT cancel = ScreenRect(GetDlgItem(box, IDCANCEL));
            // The text wraps within three quarters of the screen, right of the icon.
            EXPECT_LE(label.right - label.left, 480);
            TEXTMETRICA tm{};
            HDC dc = GetDC(controls[0]);
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(controls[0], WM_GETFONT, 0, 0)));
            GetTextMetricsA(dc, &tm);
            ReleaseDC(controls[0], dc);
            EXPECT_GE(label.bottom - label.top, 2 * tm.tmHeight) << "several lines";
            // Leaves room for the icon, which is 32 pixels wide.
            EXPECT_GE(label.left - whole.left, 32);
            // One row of equal buttons below the text, centred, the default one focused.
            EXPECT_EQ(retry.right - retry.left, cancel.right - cancel.left);
            EXPECT_EQ(retry.top, cancel.top);
            EXPECT_LT(retry.right, cancel.left);
            EXPECT_GE(retry.top, label.bottom);
            EXPECT_NEAR((retry.left + cancel.right) / 2, (whole.left + whole.right) / 2, 1);
            EXPECT_EQ(GetFocus(), GetDlgItem(box, IDRETRY));
            // The stop icon: a red disc as far from the left edge as from the text, level
            // with the text's middle above the buttons.
            const int margin = (label.left - whole.left - 32) / 2;
            EXPECT_GT(margin, 0);
            // Centres the icon in the height above the buttons. With the buttons 92 pixels down,
            // the icon would start at 30 and have its middle at 46, where the middle of the text
            // must be too, give or take a pixel.
            const int icon_top = (retry.top - whole.top - 32) / 2;
            EXPECT_NEAR((label.top + label.bottom) / 2 - whole.top, icon_top + 16, 1);
            // Both points lie on the icon's middle row: one near its left edge, where the disc is
            // bare, and one at the centre, where the strokes of the cross meet.
            EXPECT_EQ(ht::PixelAt(box, margin + 5, icon_top + 16), 0xFF0000u);
            EXPECT_EQ(ht::PixelAt(box, margin + 16, icon_top + 16), 0xFFFFFFu) << "the cross";
            // Buttons twice as high as a caption line, a third of their width apart.
            EXPECT_EQ(cancel.left - retry.right, (retry.right - retry.left) / 3);
            // The text has ink where its first line is, none beside the buttons.
            bool ink = false;
            // Looks along one pixel row of the first line. A single black pixel in the first 60
            // columns is enough, so the exact shapes of the letters do not matter.
            for (int x = 0; x < 60; ++x)
                ink = ink || ht::PixelAt(controls[0], x, 6) == 0;
            EXPECT_TRUE(ink);
            char caption[32] = {};
            GetWindowTextA(box, caption, sizeof caption);
            EXPECT_STREQ(caption, "Velmora");
        });
        ht::ScheduleDialogClick(ht::Now() + 100, IDCANCEL);
        EXPECT_EQ(MessageBoxA(nullptr, text.c_str(), "Velmora", MB_RETRYCANCEL | MB_ICONSTOP),
                  IDCANCEL);
    });
}

TEST(Help, TheViewerIsMissingSoEveryRequestFails) {
    RunIsolated([] {
        EXPECT_FALSE(WinHelpA(nullptr, "VMHLP.HLP", HELP_CONTENTS, 0));
        // The request is recorded although the call failed, so a test can still tell which help
        // file and command a program asked for.
        const auto &requests = ht::HelpRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].file, "VMHLP.HLP");
        EXPECT_EQ(requests[0].command, static_cast<UINT>(HELP_CONTENTS));
    });
}

} // namespace
