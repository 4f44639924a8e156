#include "slideshow.h"

HINSTANCE ModuleInstance;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    MSG msg;
    ModuleInstance = hInstance;
    Main();
    /* Only the slideshow keeps the program alive; it normally ends inside EndScreenSaver. */
    while (frmScreenSaver != NULL && GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
