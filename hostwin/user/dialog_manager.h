// The dialog manager inside the window manager: dialogs built from templates, their default
// procedure, keyboard navigation and the modal loop.
#pragma once

#include "core/gdi_object.h"
#include "user/window.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hostwin::user {

// Window creation without the journal entry of a program's CreateWindowExA
// (user/window_create.cpp): the dialog manager makes its windows itself.
HWND Create(DWORD exstyle, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
            int height, HWND parent_hwnd, HMENU menu, HINSTANCE instance, LPVOID param);

} // namespace hostwin::user

namespace hostwin::user::dialog {

// Dialog base units: pixels per 4 horizontal and per 8 vertical dialog units.
struct BaseUnits {
    int x = 6;
    int y = 13;
};
// As the platform derives them from a font: half the average width of "A".."Z" "a".."z"
// rounded up, and the cell height. Without a usable face, the fixed figures of an 8-point
// face scaled to `points`.
BaseUnits UnitsOf(HFONT font, int points);

struct DialogState {
    std::uint32_t handle = 0;
    DLGPROC proc =
        nullptr; // also in the window's DWLP_DLGPROC bytes, where a program may change it
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    std::uint32_t owner = 0; // a window of this process that the modal loop disabled
    BaseUnits units;
    HFONT font = nullptr;             // what WM_GETFONT gives and the controls were given
    core::GdiObject<HFONT> made_font; // made from the template, deleted with the dialog
    UINT default_id = 0;              // from DM_SETDEFID; 0: the template's default button
    std::uint32_t saved_focus = 0;    // the control to give the focus back to on activation
    std::vector<std::uint32_t> items; // the template's controls, in template order
};

DialogState *Find(HWND dialog);
void Forget(HWND dialog);
// Registers the dialog class and the control classes.
void RegisterClasses();

// Builds the dialog from template bytes, sends WM_INITDIALOG and shows it. Null on failure.
HWND CreateFromTemplate(HINSTANCE instance, std::span<const std::byte> bytes, HWND owner,
                        DLGPROC proc, LPARAM param, bool modal);
INT_PTR RunModal(HWND dialog);
// Keyboard and mouse messages for a disabled window (or one inside a disabled window), which
// the modal loop drops: a modal dialog's owner takes no input.
bool DisabledInput(const MSG &msg);

// The dialog's controls, in template (creation) order.
std::vector<HWND> Controls(HWND dialog);
// Gives the control the focus as the dialog manager does: an edit box gets its text selected.
void SetDialogFocus(HWND dialog, HWND control);
// The default push button follows the focus: called by the controls when they gain it.
void NoteFocus(HWND control);
// The id that Enter chooses: the push button that has the focus, else the default id.
UINT DefaultId(HWND dialog);
// Sends WM_COMMAND with BN_CLICKED for the id, unless its control is disabled.
void Command(HWND dialog, UINT id);

} // namespace hostwin::user::dialog
