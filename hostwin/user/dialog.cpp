// Dialog boxes from templates: creation, WM_INITDIALOG, and the modal loop of DialogBoxParamA,
// which disables the owner while it runs and ends once the dialog procedure has returned from
// the call that asked for EndDialog.
#include "dialog_manager.h"
#include "dialog_template.h"

#include "core/handle.h"
#include "core/journal.h"
#include "core/runtime.h"
#include "user/input.h"
#include "queue.h"
#include "window_table.h"

#include <hostwin/resources.h>

#include <algorithm>
#include <map>

namespace hostwin::user::dialog {

namespace {

constexpr int kMaxPoints = 200;

// Allocated once and never freed, so it can still be used while the process shuts down. Adding or
// removing other dialogs does not move an entry, so a DialogState pointer holds until its own
// entry is erased.
std::map<std::uint32_t, DialogState> &Dialogs() {
    static auto *dialogs = new std::map<std::uint32_t, DialogState>();
    return *dialogs;
}

// Windows' MulDiv: rounded to the nearest, halves away from zero.
int MulDiv(int value, int numerator, int denominator) {
    // The product is taken in 64 bits so that it cannot overflow. For 7 units at a base of 6, 42 /
    // 4 = 10.5 becomes (42 + 2) / 4 = 11, and -7 gives -11.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    const long long q =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(std::clamp<long long>(q, -32768 * 16, 32767 * 16));
}

// Position and size, each converted on its own as Windows converts them (right and bottom
// hold the width and height here).
RECT ToPixels(const BaseUnits &u, int x, int y, int cx, int cy) {
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height.
    return {MulDiv(x, u.x, 4), MulDiv(y, u.y, 8), MulDiv(cx, u.x, 4), MulDiv(cy, u.y, 8)};
}

// A child's owner is its top-level window, as Windows takes it.
HWND TopLevelOwner(HWND owner) {
    // Climbs through child windows until a top-level one, a window with a foreign parent or one
    // without a local parent is reached. An unknown handle is given back unchanged.
    auto window = Lookup(owner);
    while (window && window->IsChild() && !window->foreign_parent) {
        auto parent = LocalParent(*window);
        if (!parent)
            break;
        window = parent;
    }
    return window ? window->Hwnd() : owner;
}

POINT OwnerOrigin(HWND owner) {
    if (auto window = Lookup(owner))
        return ScreenOrigin(*window);
    // An owner that is not among the local windows may still be in the window table, whose screen
    // rectangle gives its origin.
    if (auto entry = table::Get(core::HandleValue(owner)))
        return {entry->screen.left, entry->screen.top};
    return {0, 0};
}

// A template without a class, or with ordinal 0x8002, gets the dialog class. An ordinal with no
// predefined class gives an empty name, which CreateItems takes as a control that cannot be made.
std::string ClassNameOf(const NameOrOrdinal &name) {
    if (!name.present)
        return "#32770";
    if (name.ordinal == 0x8002)
        return "#32770";
    if (name.ordinal) {
        const char *predefined = PredefinedClass(name.ordinal);
        return predefined ? predefined : "";
    }
    return name.text;
}

bool CreateItems(HWND dialog, HINSTANCE instance, const DialogTemplate &t, const BaseUnits &units,
                 HFONT font, std::vector<std::uint32_t> &items) {
    for (const auto &item : t.items) {
        const std::string cls = ClassNameOf(item.class_name);
        const RECT r = ToPixels(units, item.x, item.y, item.cx, item.cy);
        // A title given as an ordinal is a resource number, not text, so the control starts with
        // an empty title.
        const std::string title = item.title.present && !item.title.ordinal ? item.title.text : "";
        // The pointer leads into the parsed template, so the creation data is there only while
        // that template lives; a control that needs it later must copy it.
        LPVOID data = item.creation_data.empty()
                          ? nullptr
                          : const_cast<std::byte *>(item.creation_data.data());
        HWND control =
            cls.empty()
                ? nullptr
                : Create(item.exstyle | WS_EX_NOPARENTNOTIFY, cls.c_str(), title.c_str(),
                         item.style | WS_CHILD, r.left, r.top, r.right, r.bottom, dialog,
                         reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance, data);
        // Creating a control runs window procedures, which may destroy the dialog; in that case
        // there is nothing left to fill.
        if (!Lookup(dialog))
            return false;
        // Each control gets the dialog's font here, before WM_INITDIALOG, so the program already
        // finds it set there.
        if (control && Lookup(control))
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (control)
            items.push_back(core::HandleValue(control));
        else if (!(t.style & DS_NOFAILCREATE))
            return false;
    }
    return true;
}

} // namespace

// Gives null once the window is gone, even if its entry remains. Call it again after anything that
// can run program code, because the entry may have been erased meanwhile.
DialogState *Find(HWND dialog) {
    const auto handle = core::HandleValue(dialog);
    auto it = Dialogs().find(handle);
    if (it == Dialogs().end() || !LookupValue(handle))
        return nullptr;
    return &it->second;
}

// Erasing the entry destroys its DialogState, so pointers from an earlier Find must not be used
// afterwards. An unknown dialog is ignored.
void Forget(HWND dialog) {
    const auto it = Dialogs().find(core::HandleValue(dialog));
    if (it == Dialogs().end())
        return;
    Dialogs().erase(it);
}

BaseUnits UnitsOf(HFONT font, int points) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    BaseUnits u;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    SIZE size{};
    if (GetTextMetricsA(dc, &tm) && GetTextExtentPoint32A(dc, kLetters, 52, &size)) {
        // The average width of the 52 letters, rounded: a total of 338 pixels gives 338 / 26 = 13,
        // then (13 + 1) / 2 = 7.
        u.x = std::max<int>(1, (size.cx / 26 + 1) / 2);
        u.y = std::max<int>(1, tm.tmHeight);
    } else {
        // Without metrics the units are estimated from the point size: 8 points give a height of
        // (104 + 4) / 8 = 13 and a width of (78 + 6) / 13 = 6.
        points = std::clamp(points, 1, kMaxPoints);
        u.y = (points * 13 + 4) / 8;
        u.x = std::max(1, (u.y * 6 + 6) / 13);
    }
    // The old font goes back first, because a font still selected into a device context cannot be
    // deleted later.
    SelectObject(dc, old);
    DeleteDC(dc);
    return u;
}

// Gives a copy of the handles, so callers can loop over it while messages they send create or
// destroy controls.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    auto window = Lookup(dialog);
    if (!window)
        return out;
    // The template's controls in their order, then any child made later by the program.
    const DialogState *state = Find(dialog);
    std::vector<std::uint32_t> order = state ? state->items : std::vector<std::uint32_t>{};
    for (auto handle : window->children)
        if (std::find(order.begin(), order.end(), handle) == order.end())
            order.push_back(handle);
    // Recorded handles can be out of date, so controls that were destroyed, moved to another
    // parent or are no longer children are left out.
    for (auto handle : order)
        if (auto child = LookupValue(handle);
            child && child->parent == window->handle && child->IsChild() && !child->foreign_parent)
            out.push_back(child->Hwnd());
    return out;
}

// Builds the dialog hidden: window, state, controls, default button, WM_INITDIALOG, focus, then
// showing. Most of these steps can run program code, so the state is found again after them. Null
// means creation failed or the dialog was destroyed on the way.
HWND CreateFromTemplate(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner,
                        DLGPROC proc, LPARAM param, bool modal) {
    RegisterClasses();
    const auto t = ParseTemplate(bytes);
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool child = (t->style & WS_CHILD) != 0;
    if (owner && !child)
        owner = TopLevelOwner(owner);
    // The template's font at the screen's resolution; without one, the system font.
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    core::GdiObject<HFONT> made_font;
    if (t->has_font) {
        const int points = std::clamp<int>(t->point_size, 1, kMaxPoints);
        // A negative height asks for the height of the characters without internal leading. At 96
        // dots an inch, 8 points give 8 * 96 / 72 = 10.67, so -11.
        made_font.Reset(CreateFontA(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                    DEFAULT_CHARSET, 0, 0, 0, 0, t->face.c_str()));
        if (made_font)
            font = made_font.Get();
    }
    // The units must come from the font the controls will use, or their texts would not fit the
    // converted sizes.
    const BaseUnits units = UnitsOf(font, t->has_font ? t->point_size : 12);
    RECT r = ToPixels(units, t->x, t->y, t->cx, t->cy);
    if (!child) {
        if (t->style & DS_CENTER) {
            // `right` is still the width here: 300 pixels on a screen 800 wide leave (800 - 300) /
            // 2 = 250 on the left.
            r.left = (driver::Current().ScreenWidth() - r.right) / 2;
            r.top = (driver::Current().ScreenHeight() - r.bottom) / 2;
        } else if (owner && !(t->style & DS_ABSALIGN)) {
            // Template coordinates are relative to the owner, so its origin is added. DS_ABSALIGN
            // means they already are screen coordinates.
            const POINT o = OwnerOrigin(owner);
            r.left += o.x;
            r.top += o.y;
        }
        // Windows keeps a dialog on the screen.
        r.left = std::max(0, std::min<int>(r.left, driver::Current().ScreenWidth() - r.right));
        // The limit of 0 is applied last, so a dialog taller than the screen keeps its top in view
        // and runs off at the bottom.
        r.top = std::max(0, std::min<int>(r.top, driver::Current().ScreenHeight() - r.bottom));
    }
    const std::string cls = ClassNameOf(t->class_name);
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run.
    HWND hwnd = Create(t->exstyle, cls.c_str(), t->title.c_str(), t->style & ~WS_VISIBLE, r.left,
                       r.top, r.right, r.bottom, owner, nullptr, instance, nullptr);
    if (!hwnd)
        return nullptr;
    auto &state = Dialogs()[core::HandleValue(hwnd)];
    // Starts from a fresh state in case an entry for the same handle value was left behind.
    state = DialogState{};
    state.handle = core::HandleValue(hwnd);
    state.modal = modal;
    state.units = units;
    state.font = font;
    // Ownership passes to the dialog's state, so the font lasts as long as the entry; until here
    // an early return lets go of it.
    state.made_font = std::move(made_font);
    state.proc = proc;
    SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    std::vector<std::uint32_t> items;
    const bool complete = CreateItems(hwnd, instance, *t, units, font, items);
    if (DialogState *created = Find(hwnd))
        created->items = items;
    if (!complete) {
        if (auto window = Lookup(hwnd))
            Destroy(window, true);
        // Set after Destroy, so that calls made while the window goes cannot replace the error the
        // caller reads.
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The template's default push button gives the dialog its default id.
    for (HWND control : Controls(hwnd)) {
        auto c = Lookup(control);
        // The style bits alone do not prove a button: the same value 1 means centred text for a
        // label. The control's own answer to WM_GETDLGCODE settles it.
        if (c && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            if (DialogState *s = Find(hwnd))
                s->default_id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(c->menu));
            break;
        }
    }

    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    // The procedure gets the first tab stop as the proposed focus. A nonzero answer accepts it;
    // zero means that the procedure has set the focus itself.
    const LRESULT focus_default =
        SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    DialogState *s = Find(hwnd);
    if (!s)
        return nullptr;
    if (focus_default && first && Lookup(first))
        SetDialogFocus(hwnd, first);
    s = Find(hwnd);
    // A modal dialog is shown even without WS_VISIBLE in its template. One that called EndDialog
    // during WM_INITDIALOG is never shown.
    if (s && !s->ended && (modal || (t->style & WS_VISIBLE)))
        if (auto window = Lookup(hwnd))
            Show(window, SW_SHOWNORMAL);
    return Find(hwnd) ? hwnd : nullptr;
}

// Runs messages until EndDialog sets `ended`, the dialog disappears or a quit request comes, then
// restores the owner and destroys the window. If EndDialog was called during WM_INITDIALOG, the
// loop is not entered at all.
INT_PTR RunModal(HWND dialog) {
    DialogState *state = Find(dialog);
    if (!state)
        return -1;
    auto window = Lookup(dialog);
    const std::uint32_t owner_handle = window->owner;
    // Only an owner that was enabled is disabled and remembered in the state. One that was already
    // disabled, perhaps by an outer dialog, must stay so when this one ends.
    if (auto owner = LookupValue(owner_handle); owner && !(owner->style & WS_DISABLED)) {
        EnableWindow(owner->Hwnd(), FALSE);
        state->owner = owner->handle;
    }
    // The state is looked up on every turn, because a dispatched message may have destroyed the
    // dialog.
    while ((state = Find(dialog)) && !state->ended) {
        MSG msg;
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The quit request ends the dialog and stays for the loop outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        if (DisabledInput(msg))
            continue;
        // Dialog keys such as Tab, Enter and Escape are used up here; other messages, those for
        // further windows included, take the usual way.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The result stays 0 if the dialog was destroyed without EndDialog.
    INT_PTR result = 0;
    std::uint32_t owner = 0;
    if ((state = Find(dialog))) {
        result = state->result;
        owner = state->owner;
        state->owner = 0;
    }
    // The owner is enabled before the dialog is destroyed, since a disabled window could not take
    // over the activation. After EndDialog the handle is already 0 and nothing is done here.
    if (auto o = LookupValue(owner))
        EnableWindow(o->Hwnd(), TRUE);
    if (auto w = Lookup(dialog))
        Destroy(w, true);
    // Uses the handle saved at the start, because EndDialog clears the one in the state.
    if (auto o = LookupValue(owner_handle); o && o->Visible() && !o->IsChild())
        Activate(o);
    return result;
}

bool DisabledInput(const MSG &msg) {
    const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                       (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
    if (!input)
        return false;
    // A disabled window blocks its children too, so the chain of parents is climbed: a click on a
    // button inside a disabled owner is dropped although the button itself is enabled.
    for (auto w = Lookup(msg.hwnd); w; w = LocalParent(*w))
        if (w->style & WS_DISABLED)
            return true;
    return false;
}

} // namespace hostwin::user::dialog

using namespace hostwin;
using namespace hostwin::user;

namespace {

// -1 reports that no dialog could be made, but a program may also pass -1 to EndDialog.
INT_PTR ModalBox(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner, DLGPROC proc,
                 LPARAM param) {
    HWND dialog = dialog::CreateFromTemplate(instance, bytes, owner, proc, param, true);
    if (!dialog)
        return -1;
    return dialog::RunModal(dialog);
}

std::optional<std::span<const std::byte>> FindTemplate(HINSTANCE instance, LPCSTR name) {
    return resources::Find(resources::FromPointer(RT_DIALOG), resources::FromPointer(name), {},
                           core::HandleValue(instance));
}

// Templates given by address carry no size: they are read as far as their contents say.
constexpr std::size_t kIndirectExtent = 1u << 20;

std::span<const std::byte> IndirectBytes(LPCDLGTEMPLATEA t) {
    return {reinterpret_cast<const std::byte *>(t), kIndirectExtent};
}

// A null owner is allowed; a handle that is no window stops the call before anything is created.
bool ValidOwner(HWND owner) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

} // namespace

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    core::Init();
    // The entry is opened before the modal loop and closed after it, so calls made while the
    // dialog runs fall between the two.
    const auto entry =
        core::JournalOpen("DialogBoxParamA", {core::Arg(instance), core::Arg(name),
                                              core::Arg(owner), core::Arg(proc), core::Arg(param)});
    INT_PTR result = -1;
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else if (ValidOwner(owner)) {
        if (const auto bytes = FindTemplate(instance, name))
            result = ModalBox(instance, *bytes, owner, proc, param);
        else
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    core::JournalClose(entry, "DialogBoxParamA", core::Arg(result));
    return result;
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner,
                                       DLGPROC proc, LPARAM param) {
    core::Init();
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!ValidOwner(owner))
        return -1;
    return ModalBox(instance, IndirectBytes(t), owner, proc, param);
}

// Returns as soon as the dialog is made. The program's own message loop must then call
// IsDialogMessageA for the dialog keys to work.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    core::Init();
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!ValidOwner(owner))
        return nullptr;
    const auto bytes = FindTemplate(instance, name);
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return dialog::CreateFromTemplate(instance, *bytes, owner, proc, param, false);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner,
                                       DLGPROC proc, LPARAM param) {
    core::Init();
    if (!t) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!ValidOwner(owner))
        return nullptr;
    return dialog::CreateFromTemplate(instance, IndirectBytes(t), owner, proc, param, false);
}

BOOL WINAPI EndDialog(HWND hwnd, INT_PTR result) {
    core::Init();
    BOOL ok = FALSE;
    if (auto *state = dialog::Find(hwnd)) {
        // Only marks the end and keeps the result; RunModal sees the mark at its next turn. Both
        // are set first, before enabling and hiding windows can run other code.
        state->ended = true;
        state->result = result;
        // The owner comes back at once and the dialog disappears; it is destroyed when the
        // modal loop sees the end, after the dialog procedure has returned.
        if (auto owner = LookupValue(state->owner)) {
            // Cleared first, so that RunModal does not enable the owner a second time.
            state->owner = 0;
            EnableWindow(owner->Hwnd(), TRUE);
        }
        // A modeless dialog has no loop here that would destroy it, so it is marked but stays
        // visible.
        if (auto window = Lookup(hwnd); window && state->modal)
            Show(window, SW_HIDE);
        ok = TRUE;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    core::Journal("EndDialog", {core::Arg(hwnd), core::Arg(result)}, core::Arg(ok));
    return ok;
}
