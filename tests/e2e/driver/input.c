#include "helpers.h"

/* Real input goes through the platform's hardware path, so the saver gets it the way it would
 * from a keyboard or a mouse: to the focus window, or to the window under the pointer. */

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
    /* No movement flag: the pointer stays where it is, so only the button can close. */
    INPUT in[2];
    ZeroMemory(in, sizeof in);
    in[0].type = INPUT_MOUSE;
    in[0].mi.dwFlags = downFlag;
    in[1] = in[0];
    in[1].mi.dwFlags = upFlag;
    SendInput(2, in, sizeof in[0]);
}

void ClickLeft(void) {
    Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void MoveCursorTo(int x, int y) {
    SetCursorPos(x, y);
}
