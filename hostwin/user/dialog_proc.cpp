// The dialog class and its window procedure, DefDlgProcA: the dialog procedure sees each
// message first; what it leaves, the dialog manager does (Esc and the close box become
// IDCANCEL, the focus comes back on activation, the face colour fills the background).
#include "dialog_manager.h"

#include "core/handle.h"
#include "core/runtime.h"
#include "controls/controls.h"
#include "controls/draw.h"
#include "queue.h"

namespace hostwin::user::dialog {

namespace {

// DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER.
constexpr int kDialogExtra = 3 * static_cast<int>(sizeof(LONG_PTR));

// Guards each use of the DWLP_ offsets: a window whose class reserved fewer extra bytes can also
// reach DefDlgProcA, and then there is nothing at those offsets to read.
bool HasDialogBytes(HWND hwnd) {
    auto window = Lookup(hwnd);
    return window && window->extra.size() >= static_cast<std::size_t>(kDialogExtra);
}

// The window bytes come first because a program may have replaced the procedure there; the copy in
// the state serves windows without those bytes.
DLGPROC ProcOf(HWND hwnd) {
    if (HasDialogBytes(hwnd))
        return reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC));
    auto *state = Find(hwnd);
    return state ? state->proc : nullptr;
}

// Messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT message) {
    // For these the return value carries data, such as a brush or an index, or has its own meaning
    // as in WM_INITDIALOG. Other messages use it only as "handled" and leave their answer in
    // DWLP_MSGRESULT.
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case 0x0037: // WM_QUERYDRAGICON
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
        return true;
    default:
        return false;
    }
}

void SaveFocus(HWND hwnd) {
    auto *state = Find(hwnd);
    auto dialog = Lookup(hwnd);
    auto focus = Lookup(GetFocus());
    // The dialog itself is not remembered, nor is a focus outside it; in both cases the control
    // saved earlier stays.
    if (state && dialog && focus && focus.get() != dialog.get() && IsDescendant(*dialog, *focus))
        state->saved_focus = focus->handle;
}

void RestoreFocus(HWND hwnd) {
    auto *state = Find(hwnd);
    if (!state)
        return;
    auto dialog = Lookup(hwnd);
    // The saved control may have been destroyed, hidden or disabled since, so it is checked again
    // before it gets the focus. If it fails, a focus already inside the dialog is kept, and
    // otherwise the first usable tab stop is chosen.
    auto saved = LookupValue(state->saved_focus);
    if (saved && dialog && IsDescendant(*dialog, *saved) && saved->Visible() &&
        !(saved->style & WS_DISABLED)) {
        // Skips a needless SetFocus, which would send focus messages again.
        if (GetFocus() != saved->Hwnd())
            SetFocus(saved->Hwnd());
        return;
    }
    auto focus = Lookup(GetFocus());
    if (focus && dialog && IsDescendant(*dialog, *focus))
        return;
    if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE))
        SetDialogFocus(hwnd, first);
}

LRESULT EraseFace(HWND hwnd, HDC given) {
    auto window = Lookup(hwnd);
    if (!window)
        return 0;
    // Only a device context obtained here is released; one passed in with WM_ERASEBKGND belongs to
    // the caller.
    HDC dc = given ? given : GetDC(hwnd);
    controls::Fill(dc, {0, 0, window->Width(), window->Height()}, controls::Sys(COLOR_BTNFACE));
    if (!given)
        ReleaseDC(hwnd, dc);
    return 1;
}

void SetDefaultId(HWND hwnd, UINT id) {
    auto *state = Find(hwnd);
    if (!state)
        return;
    const UINT old = state->default_id;
    // Stored before the buttons are restyled, since those messages run control code that may ask
    // for the default id. The state pointer is not used after them. Going from id 1 to id 5,
    // button 1 becomes plain first and then button 5 becomes the default.
    state->default_id = id;
    if (HWND previous = old ? GetDlgItem(hwnd, static_cast<int>(old)) : nullptr)
        if (SendMessageA(previous, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            SendMessageA(previous, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND next = id ? GetDlgItem(hwnd, static_cast<int>(id)) : nullptr)
        if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
            SendMessageA(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT Default(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_ERASEBKGND:
        return EraseFace(hwnd, reinterpret_cast<HDC>(wparam));
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // A disabled Cancel button also blocks the close box, just as it could not be clicked.
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        auto window = Lookup(hwnd);
        // Posted, not sent, and the dialog is not destroyed here: closing is left to whatever
        // handles IDCANCEL. Without a Cancel control the command still goes out, with a null
        // handle.
        if (window)
            Post(*window->queue, hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE)
            SaveFocus(hwnd);
        else
            RestoreFocus(hwnd);
        // Not passed to DefWindowProcA, which would put the focus on the dialog window itself.
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(hwnd);
        return 0;
    case WM_SHOWWINDOW:
        // Hiding can move the focus away, so it is noted while the control still has it.
        if (!wparam)
            SaveFocus(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_NEXTDLGCTL:
        // The low word of lparam chooses the meaning of wparam: nonzero, it is the control's
        // handle; zero, it is a direction, where nonzero means the previous tab stop.
        if (LOWORD(lparam))
            SetDialogFocus(hwnd, reinterpret_cast<HWND>(wparam));
        else
            SetDialogFocus(hwnd, GetNextDlgTabItem(hwnd, GetFocus(), wparam != 0));
        return 0;
    case DM_GETDEFID: {
        auto *state = Find(hwnd);
        // The id shares the result with DC_HASDEFID, so just its low 16 bits survive. A plain 0
        // says that there is none, and DefaultId then uses IDOK.
        return state && state->default_id ? MAKELRESULT(state->default_id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        SetDefaultId(hwnd, static_cast<UINT>(wparam));
        return TRUE;
    case WM_SETFONT:
        if (auto *state = Find(hwnd))
            state->font = reinterpret_cast<HFONT>(wparam);
        return 0;
    case WM_GETFONT: {
        auto *state = Find(hwnd);
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    }
    case WM_NCDESTROY:
        // The last message a window gets, so the state goes here. A DialogState pointer from Find
        // must not be kept across a call that can destroy the dialog.
        Forget(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    default:
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace

// May be called repeatedly: the flag keeps the dialog class from being registered twice, while the
// call for the control classes is made each time.
void RegisterClasses() {
    controls::RegisterSystemClasses();
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProcA;
    // This reservation is what makes HasDialogBytes true for windows of this class.
    wc.cbWndExtra = kDialogExtra;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterClassA(&wc);
}

} // namespace hostwin::user::dialog

using namespace hostwin;
using namespace hostwin::user;

// The dialog procedure runs first, and a zero return hands the message to Default. It is looked up
// anew for each message, so a change to DWLP_DLGPROC takes effect with the next one.
LRESULT WINAPI DefDlgProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    core::Init();
    if (!Lookup(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (DLGPROC proc = dialog::ProcOf(hwnd)) {
        const INT_PTR handled = proc(hwnd, message, wparam, lparam);
        // The procedure may have destroyed the window, after which neither its bytes nor Default
        // can be used; its raw return value is all that is left.
        if (!Lookup(hwnd))
            return handled;
        if (handled) {
            if (dialog::AnswersDirectly(message))
                return handled;
            return dialog::HasDialogBytes(hwnd) ? GetWindowLongPtrA(hwnd, DWLP_MSGRESULT) : 0;
        }
    }
    return dialog::Default(hwnd, message, wparam, lparam);
}
