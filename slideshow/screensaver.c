#include "slideshow.h"
#include "slideshow_ids.h"

#define SCREEN_SAVER_CLASS "frmScreenSaver"
#define TIMER1_ID 1
#define TIMER1_INTERVAL_MS 1000

#define RESTORED_LEFT 113
#define RESTORED_TOP 116
#define RESTORED_WIDTH 482
#define RESTORED_HEIGHT 386

HWND frmScreenSaver;
HWND imgMain, Image2, Image3, Image4, Image5;
short Phase;
short LastX, LastY;

/* A new child goes below the siblings made before it, as dialog controls do, so the middle
 * picture comes first: where the areas overlap, it is drawn over the quadrant pictures. The
 * rest follow in the order the window lists them. */
static void CreatePictureAreas(HWND hwnd) {
    imgMain = CreatePictureArea(hwnd, IDB_MIDDLE, 208, 152, 409, 297, PAS_SCALED | WS_VISIBLE);
    Image5 = CreatePictureArea(hwnd, IDB_UPPER_RIGHT, 424, 32, 300, 210, 0);
    Image4 = CreatePictureArea(hwnd, IDB_LOWER_RIGHT, 424, 296, 300, 212, 0);
    Image3 = CreatePictureArea(hwnd, IDB_UPPER_LEFT, 64, 32, 300, 210, 0);
    Image2 = CreatePictureArea(hwnd, IDB_LOWER_LEFT, 64, 296, 300, 212, 0);
}

static void FormLoad(HWND hwnd) {
    CreatePictureAreas(hwnd);
    Phase = 0;
    LastX = 0;
    LastY = 0;
    SetTimer(hwnd, TIMER1_ID, TIMER1_INTERVAL_MS, NULL);
}

static LRESULT CALLBACK frmScreenSaverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        FormLoad(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == TIMER1_ID)
            Timer1Tick();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        EndScreenSaver();
        return 0;
    case WM_MOUSEMOVE:
        PointerMoved((short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        /* Only a close from outside gets here; it ends the message loop. */
        frmScreenSaver = NULL;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

static BOOL RegisterScreenSaverClass(void) {
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = frmScreenSaverProc;
    wc.hInstance = ModuleInstance;
    wc.hIcon = LoadIconA(ModuleInstance, MAKEINTRESOURCEA(IDI_PROGRAM));
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = SCREEN_SAVER_CLASS;
    return RegisterClassA(&wc) != 0;
}

/* The place the window would take if it were ever restored; it opens maximized. */
static void SetRestoredPlace(HWND hwnd) {
    WINDOWPLACEMENT place;
    ZeroMemory(&place, sizeof place);
    place.length = sizeof place;
    place.showCmd = SW_HIDE;
    place.ptMinPosition.x = place.ptMinPosition.y = -1;
    place.ptMaxPosition.x = place.ptMaxPosition.y = -1;
    SetRect(&place.rcNormalPosition, RESTORED_LEFT, RESTORED_TOP, RESTORED_LEFT + RESTORED_WIDTH,
            RESTORED_TOP + RESTORED_HEIGHT);
    SetWindowPlacement(hwnd, &place);
}

void ShowScreenSaver(void) {
    RegisterPictureAreaClass();
    RegisterScreenSaverClass();
    /* No frame and no taskbar button; maximized, a frameless window covers the whole screen.
     * It is made at that size, maximized, so it never has to grow once it is on the screen: a
     * display without a window manager keeps the size a window first had. */
    frmScreenSaver = CreateWindowExA(WS_EX_TOOLWINDOW, SCREEN_SAVER_CLASS, " ",
                                     WS_POPUP | WS_CLIPCHILDREN | WS_MAXIMIZE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                     NULL, NULL, ModuleInstance, NULL);
    if (frmScreenSaver == NULL)
        return;
    SetRestoredPlace(frmScreenSaver);
    ShowWindow(frmScreenSaver, SW_SHOWMAXIMIZED);
    UpdateWindow(frmScreenSaver);
}

void EndScreenSaver(void) {
    ShowMouse();
    ExitProcess(0);
}
