// The dialog-item functions: a dialog's controls by id, their texts and numbers, and the
// conversion of dialog units. Also enabling windows, which modal dialogs use on their owners.
#include "dialog_manager.h"

#include "core/handle.h"
#include "core/runtime.h"
#include "window_table.h"

#include <cstdio>
#include <string>

#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif

namespace hostwin::user::dialog {

namespace {

// Only spaces and tabs count, so a text that starts with a line break holds no number for
// ReadNumber.
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads a decimal number as GetDlgItemInt does: blanks first, a '-' when signed, then digits,
// up to the first character that is not one. Empty when there is no digit or it overflows.
std::optional<long long> ReadNumber(const std::string &text, bool is_signed) {
    std::size_t i = 0;
    while (i < text.size() && Blank(text[i]))
        ++i;
    bool negative = false;
    if (is_signed && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Remembering where the digits start tells "0" from no digits at all: both leave value at 0,
    // but only the second leaves i here. So "-" and "abc" give an empty result, while "  -12ab"
    // gives -12 when signed.
    const std::size_t digits_start = i;
    unsigned long long value = 0;
    // The negative range reaches one further than the positive: "-2147483648" is accepted signed,
    // "2147483648" is not. Unsigned text may go up to 4294967295.
    const unsigned long long limit =
        is_signed ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication
        // and the 64-bit product cannot wrap, however many digits follow.
        if (value > limit)
            return std::nullopt;
        ++i;
    }
    if (i == digits_start)
        return std::nullopt;
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

} // namespace

} // namespace hostwin::user::dialog

using namespace hostwin;
using namespace hostwin::user;

// Searches the dialog's controls in creation order, so of two controls with the same id the first
// is found. Null comes with a last error that tells a bad dialog handle from a missing id; the
// other item functions here rely on that and set no error of their own.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    core::Init();
    auto window = Lookup(dialog);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND control : dialog::Controls(dialog)) {
        auto c = Lookup(control);
        // A child window keeps its control id in the menu field, so the id is compared after
        // narrowing the pointer-sized value to int.
        if (c && static_cast<int>(reinterpret_cast<INT_PTR>(c->menu)) == id)
            return control;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The menu field is an id only in child windows; in other windows it is a menu handle, which
    // must not be returned as a number.
    if (!window->IsChild())
        return 0;
    return static_cast<int>(reinterpret_cast<INT_PTR>(window->menu));
}

// A missing control gives 0, which cannot be told from a control that answered 0 except by the
// last error GetDlgItem set.
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam,
                                   LPARAM lparam) {
    core::Init();
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wparam, lparam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    core::Init();
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    return SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int capacity) {
    core::Init();
    // Emptied before the control is looked up, so a caller that ignores the result still finds a
    // terminated string when the id does not exist.
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    if (!control || !buffer || capacity <= 0)
        return 0;
    return static_cast<UINT>(SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(capacity),
                                          reinterpret_cast<LPARAM>(buffer)));
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    core::Init();
    // The longest text is "-2147483648", 11 characters and the terminator, so 16 bytes suffice.
    char text[16];
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL is_signed) {
    core::Init();
    // Set to FALSE first, so that each early return reports failure; the value 0 alone could also
    // be a real number.
    if (translated)
        *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    const int length = static_cast<int>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
    // One character more than the reported length, because WM_GETTEXT counts the terminator in its
    // capacity. A negative length is taken as 0, which still leaves a valid one-byte buffer.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const auto copied = SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    // Cut to what was really copied, so the terminator and unused zero bytes do not reach
    // ReadNumber.
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    const auto value = dialog::ReadNumber(text, is_signed != FALSE);
    if (!value)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its 32-bit pattern: -1 becomes 0xFFFFFFFF, and the caller
    // casts it to int.
    return static_cast<UINT>(static_cast<long long>(*value) & 0xFFFFFFFFll);
}

BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
    core::Init();
    auto *state = dialog::Find(dialog);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Rounds to the nearest pixel, halves away from zero. With 6 pixels per 4 units, 7 gives (42 +
    // 2) / 4 = 11 and -7 gives -11; negating around the division keeps both signs symmetric. The
    // product is 64-bit so that a large coordinate does not overflow.
    const auto map = [](LONG v, int unit, int per) {
        const long long product = static_cast<long long>(v) * unit;
        return static_cast<LONG>(product >= 0 ? (product + per / 2) / per
                                              : -((-product + per / 2) / per));
    };
    rect->left = map(rect->left, state->units.x, 4);
    rect->right = map(rect->right, state->units.x, 4);
    rect->top = map(rect->top, state->units.y, 8);
    rect->bottom = map(rect->bottom, state->units.y, 8);
    return TRUE;
}

LONG WINAPI GetDialogBaseUnits(void) {
    // The system font's units, for dialogs without a font of their own.
    core::Init();
    const auto units = dialog::UnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), 12);
    return MAKELONG(units.x, units.y);
}

// Returns whether the window was disabled before the call, not whether the call worked; FALSE
// therefore also means "was enabled".
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    core::Init();
    auto window = Lookup(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool was_disabled = (window->style & WS_DISABLED) != 0;
    // Nothing changes, so no WM_ENABLE is sent and the focus stays where it is.
    if (was_disabled == !enable)
        return was_disabled ? TRUE : FALSE;
    if (enable) {
        window->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        // The style bit is set before the focus is taken away, so handlers that run during
        // SetFocus already see the window as disabled. A disabled window must not keep the
        // keyboard, nor may a control inside it.
        window->style |= WS_DISABLED;
        auto focus = Lookup(GetFocus());
        if (focus && IsDescendant(*window, *focus))
            SetFocus(nullptr);
    }
    PublishGeometry(*window);
    if (window->Usable())
        CallProc(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    core::Init();
    if (auto window = Lookup(hwnd))
        return (window->style & WS_DISABLED) ? FALSE : TRUE;
    // A handle that Lookup does not know may still have an entry in the window table, whose style
    // answers instead. Only when both fail is the handle invalid.
    if (auto entry = table::Get(core::HandleValue(hwnd)))
        return (entry->style & WS_DISABLED) ? FALSE : TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}
