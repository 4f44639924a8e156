// The system's control classes (STATIC, EDIT, BUTTON, LISTBOX, COMBOBOX), registered once for every
// program as global classes, and what they share.
#pragma once

#include <windows.h>

#include <string>

namespace hostwin::user::controls {

// Registers the classes on first use; later calls do nothing.
void RegisterSystemClasses();

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The dropped list of a combo box.
LRESULT CALLBACK ComboListProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Tells the parent, as WM_COMMAND with MAKEWPARAM(id, code) and the control as lParam.
void Notify(HWND control, WORD code);
// The window's text as DefWindowProcA holds it.
std::string TextOf(HWND window);
bool Enabled(HWND window);

} // namespace hostwin::user::controls
