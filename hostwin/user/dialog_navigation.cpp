// Keyboard navigation in dialogs: Tab and Shift+Tab through the tab stops, arrow keys within
// a group, Enter for the default button (or the focused push button), Esc for IDCANCEL, and
// mnemonics ('&' in a label moves to the next tab stop, in a button clicks it).
#include "dialog_manager.h"

#include "core/runtime.h"
#include "controls/controls.h"
#include "user/input.h"

#include <cctype>

namespace hostwin::user::dialog {

namespace {

bool Usable(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window && window->Visible() && !(window->style & WS_DISABLED);
}

// A window that is gone has style 0, so it counts neither as a tab stop nor as the start of a
// group.
DWORD StyleOf(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window ? window->style : 0;
}

// Asks the control which keys it wants and what kind it is. This sends a message, so the control's
// procedure runs on each call.
LRESULT CodeOf(HWND hwnd, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendMessageA(hwnd, WM_GETDLGCODE, wparam, lparam);
}

// Both flags are tested because the same push button reports one or the other, depending on
// whether it is the default at the moment.
bool IsPushButton(LRESULT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

int IndexOf(const std::vector<HWND> &controls, HWND control) {
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == control)
            return static_cast<int>(i);
    return -1;
}

// Whether `text` marks `c` with '&' (not "&&").
bool HasMnemonic(const std::string &text, unsigned char c) {
    // The first single '&' decides and later ones are ignored. In "A && &B" the pair is skipped
    // whole, so its second '&' is not taken for a mark, and then 'B' is compared without regard to
    // case. A '&' at the very end marks nothing.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::tolower(static_cast<unsigned char>(text[i + 1])) == std::tolower(c);
    }
    return false;
}

bool TakesMnemonics(HWND control, LRESULT code) {
    if (code & DLGC_STATIC) {
        const DWORD style = StyleOf(control);
        const DWORD type = style & SS_TYPEMASK;
        auto window = Lookup(control);
        // Other controls, group boxes among them, also report DLGC_STATIC, but their low style
        // bits mean something else. The SS_ tests therefore apply to the Static class alone: they
        // rule out labels that show '&' literally and types that draw no text, such as icons and
        // frames.
        const bool is_static = window && window->cls && window->cls->name == "Static";
        if (is_static && ((style & SS_NOPREFIX) ||
                          (type > SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)))
            return false;
    }
    return true;
}

// Finds the control marked with the character and acts on it. True means that one was found, even
// if a label had no control to pass the focus to; IsDialogMessageA then treats the key as used up.
bool Mnemonic(HWND dialog, unsigned char c) {
    const auto controls = Controls(dialog);
    if (controls.empty())
        return false;
    const int focus = IndexOf(controls, GetFocus());
    const int n = static_cast<int>(controls.size());
    for (int step = 1; step <= n; ++step) {
        // The search starts after the focused control and comes to it last, so pressing a mnemonic
        // shared by several controls moves on to the next. With 4 controls and the focus on index
        // 2 the order is 3, 0, 1, 2. With no focused control, focus is -1 and the order starts at
        // 0.
        HWND control = controls[static_cast<std::size_t>((focus + step + n) % n)];
        if (!Usable(control))
            continue;
        const LRESULT code = CodeOf(control);
        if (!TakesMnemonics(control, code) || !HasMnemonic(controls::TextOf(control), c))
            continue;
        if (code & DLGC_STATIC) {
            // A label hands the focus on to the control it names.
            HWND next = GetNextDlgTabItem(dialog, control, FALSE);
            // GetNextDlgTabItem gives the label itself back when there is no usable tab stop, and
            // a label should not take the focus.
            if (next && next != control)
                SetDialogFocus(dialog, next);
        } else if (code & DLGC_BUTTON) {
            SetDialogFocus(dialog, control);
            // The focus goes first, so the button already has it when its click is handled.
            SendMessageA(control, BM_CLICK, 0, 0);
        } else {
            SetDialogFocus(dialog, control);
        }
        return true;
    }
    return false;
}

bool ArrowKey(WPARAM vk) {
    return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
}

} // namespace

void SetDialogFocus(HWND dialog, HWND control) {
    if (!control || !Lookup(control))
        return;
    // The code is asked for before the focus moves. SetFocus runs handlers that may destroy the
    // control, hence the second Lookup before the selection is set.
    const LRESULT code = CodeOf(control);
    SetFocus(control);
    if ((code & DLGC_HASSETSEL) && Lookup(control))
        SendMessageA(control, EM_SETSEL, 0, -1);
}

void NoteFocus(HWND control) {
    auto window = Lookup(control);
    if (!window)
        return;
    // Only a direct child of a dialog counts; a control nested in another window, such as the edit
    // part of a compound control, changes nothing.
    auto parent = LocalParent(*window);
    if (!parent)
        return;
    HWND dialog = parent->Hwnd();
    DialogState *state = Find(dialog);
    if (!state)
        return;
    // Kept here as well as on deactivation, so RestoreFocus in dialog_proc.cpp has the latest
    // control.
    state->saved_focus = window->handle;
    // The push button with the focus is the default one; elsewhere the dialog's default is.
    const LRESULT code = CodeOf(control);
    HWND chosen = IsPushButton(code)  ? control
                  : state->default_id ? GetDlgItem(dialog, static_cast<int>(state->default_id))
                                      : nullptr;
    // Default buttons other than the chosen one lose the look first and the chosen one gains it
    // afterwards, so two buttons are not shown as default together. Testing the codes avoids
    // redrawing buttons that are already right.
    for (HWND other : Controls(dialog)) {
        const LRESULT c = CodeOf(other);
        if (other != chosen && (c & DLGC_DEFPUSHBUTTON))
            SendMessageA(other, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
    if (chosen && (CodeOf(chosen) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(chosen, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

UINT DefaultId(HWND dialog) {
    HWND focus = GetFocus();
    auto f = Lookup(focus);
    // The button must be a direct child of this dialog: a focused push button in some other window
    // does not decide what Enter does here.
    if (f && LocalParent(*f) && LocalParent(*f)->Hwnd() == dialog && IsPushButton(CodeOf(focus)))
        return static_cast<UINT>(GetDlgCtrlID(focus));
    // Asked by message, not read from the state, so a dialog procedure can answer DM_GETDEFID
    // itself. Without DC_HASDEFID in the high word, Enter means IDOK.
    const LRESULT id = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(id) == DC_HASDEFID ? LOWORD(id) : IDOK;
}

void Command(HWND dialog, UINT id) {
    HWND control = GetDlgItem(dialog, static_cast<int>(id));
    // Only a disabled control blocks the command. If no control has the id, WM_COMMAND still goes
    // out with a null handle, so Enter works in a dialog without an OK button.
    if (control && !IsWindowEnabled(control))
        return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

} // namespace hostwin::user::dialog

using namespace hostwin;
using namespace hostwin::user;

// Walks the controls in creation order, wrapping at the ends, to the next one that is a tab stop,
// visible and enabled. If there is none it returns the control it was given, which may be null, so
// callers have to test the result.
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    core::Init();
    if (!Lookup(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto controls = dialog::Controls(dialog);
    const int n = static_cast<int>(controls.size());
    if (n == 0)
        return nullptr;
    int at = dialog::IndexOf(controls, control);
    // An unknown or null control starts just outside the list: forwards, -1 + 1 reaches the first
    // control; backwards, n - 1 reaches the last.
    if (at < 0)
        at = previous ? n : -1;
    for (int step = 1; step <= n; ++step) {
        // C++ keeps the sign of a remainder, so n is added before the second one. Backwards from 0
        // among 5 controls: -1 % 5 is -1, then (-1 + 5) % 5 = 4.
        const int i = ((previous ? at - step : at + step) % n + n) % n;
        HWND candidate = controls[static_cast<std::size_t>(i)];
        if ((dialog::StyleOf(candidate) & WS_TABSTOP) && dialog::Usable(candidate))
            return candidate;
    }
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    core::Init();
    if (!Lookup(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto controls = dialog::Controls(dialog);
    const int n = static_cast<int>(controls.size());
    if (n == 0)
        return nullptr;
    const int at = std::max(0, dialog::IndexOf(controls, control));
    // The group runs from the nearest WS_GROUP control at or before this one to the next.
    int first = at;
    while (first > 0 && !(dialog::StyleOf(controls[static_cast<std::size_t>(first)]) & WS_GROUP))
        --first;
    // Starting one past the control keeps its own WS_GROUP style from ending the group at once.
    int end = at + 1;
    while (end < n && !(dialog::StyleOf(controls[static_cast<std::size_t>(end)]) & WS_GROUP))
        ++end;
    const int size = end - first;
    for (int step = 1; step < size; ++step) {
        // Wraps inside the group, not the dialog. With groups starting at 0 and 3 among 6
        // controls, first is 3 and size is 3: forwards from 5 the offset is (2 + 1) % 3 = 0, which
        // is control 3 again.
        const int offset = ((at - first + (previous ? -step : step)) % size + size) % size;
        HWND candidate = controls[static_cast<std::size_t>(first + offset)];
        if (dialog::Usable(candidate))
            return candidate;
    }
    return control ? control : controls[static_cast<std::size_t>(at)];
}

// TRUE means the message is finished, either used for navigation or already translated and
// dispatched here, so the caller must not dispatch it again. FALSE means it does not belong to
// this dialog and the caller has to handle it.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
    core::Init();
    if (!msg)
        return FALSE;
    auto box = Lookup(dialog);
    auto target = Lookup(msg->hwnd);
    if (!box || !target || !IsDescendant(*box, *target))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN: {
        const LRESULT code = dialog::CodeOf(msg->hwnd, msg->wParam, reinterpret_cast<LPARAM>(msg));
        // The control gets first refusal: it is shown the message itself and may claim this one
        // key, which then goes the ordinary way below.
        if (code & DLGC_WANTMESSAGE)
            break;
        const WPARAM vk = msg->wParam;
        // Returning before TranslateMessage also means that no WM_CHAR follows for the key.
        if (vk == VK_TAB && !(code & DLGC_WANTTAB)) {
            HWND next = GetNextDlgTabItem(dialog, GetFocus(), KeyIsDown(VK_SHIFT) ? TRUE : FALSE);
            dialog::SetDialogFocus(dialog, next);
            return TRUE;
        }
        if (dialog::ArrowKey(vk) && !(code & DLGC_WANTARROWS)) {
            const BOOL back = vk == VK_LEFT || vk == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back);
            if (next && next != GetFocus()) {
                dialog::SetDialogFocus(dialog, next);
                // In a group of radio buttons the choice follows the arrow keys, so moving there
                // also clicks the button.
                if (dialog::CodeOf(next) & DLGC_RADIOBUTTON)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        if (vk == VK_RETURN) {
            dialog::Command(dialog, dialog::DefaultId(dialog));
            return TRUE;
        }
        if (vk == VK_ESCAPE) {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        }
        break;
    }
    // Reached when the focused control takes no typed characters, a button for example: a letter
    // alone then works as a mnemonic, without Alt. An unmatched one is swallowed too.
    case WM_CHAR: {
        const LRESULT code = dialog::CodeOf(msg->hwnd, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))
            break;
        const auto c = static_cast<unsigned char>(msg->wParam & 0xFF);
        if (c == '\t' || c == '\r' || c == 0x1B)
            return TRUE; // their keys did the work
        dialog::Mnemonic(dialog, c);
        return TRUE;
    }
    case WM_SYSCHAR:
        // Unlike WM_CHAR, an unmatched Alt combination is dispatched, so the window procedure can
        // still use it, for instance for a menu.
        if (dialog::Mnemonic(dialog, static_cast<unsigned char>(msg->wParam & 0xFF)))
            return TRUE;
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
