#include "driver.h"

/* Input goes through the platform's hardware path, so the program gets it as it would from a
 * keyboard or a mouse: to the focus window, or to the window under the pointer. */

void PressKey(WORD vk) {
    INPUT in[2];
    ZeroMemory(in, sizeof in);
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = vk;
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
}

void Click(DWORD downFlag, DWORD upFlag) {
    /* No movement flag: the pointer stays where it is, so only the button can end it. */
    INPUT in[2];
    ZeroMemory(in, sizeof in);
    in[0].type = INPUT_MOUSE;
    in[0].mi.dwFlags = downFlag;
    in[1] = in[0];
    in[1].mi.dwFlags = upFlag;
    SendInput(2, in, sizeof in[0]);
}

void MoveCursorTo(int x, int y) {
    SetCursorPos(x, y);
}
