/* The saver window: its two forms, its class procedure and the message loop. */
#include "shell.h"
#include "resource_ids.h"
#include "saver_proc.h"

/* Creates the saver window, either full screen or as a child inside a preview parent, and runs its
   message loop until the window is destroyed. ShellWindowProc sees each message first: it handles
   the cursor, the input method and the end of the loop, drops or diverts some messages, and passes
   the rest to SaverProc. The flags and the reference cursor position defined here are shared with
   the password gate and the default procedure, which is how a granted close silences painting,
   input and timers. */
#define SAVER_CLASS "WindowsScreenSaverClass"
#define FULL_SCREEN_TITLE "Screen Saver"
#define PREVIEW_TITLE "Preview"
#define FULL_SCREEN_STYLE (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)
#define PREVIEW_STYLE (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)

typedef HANDLE(WINAPI *AssociateContextProc)(HWND window, HANDLE context);

HWND SaverWindow;
LONG PreviewFlag;
LONG ClosingFlag;
LONG CheckingFlag;
POINT ReferenceCursorPos;

static HMODULE InputMethodModule;
static AssociateContextProc InputMethodEntry;
static HANDLE SavedInputContext;

static void FillSaverClass(WNDCLASSA *wc) {
    wc->style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc->lpfnWndProc = ShellWindowProc;
    wc->cbClsExtra = 0;
    wc->cbWndExtra = 0;
    wc->hInstance = ModuleInstance;
    wc->hIcon = LoadIconA(ModuleInstance, MAKEINTRESOURCEA(IDI_VELMORA));
    wc->hCursor = NULL;
    wc->hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc->lpszMenuName = NULL;
    wc->lpszClassName = SAVER_CLASS;
}

int RunSaverWindow(HWND parent) {
    WNDCLASSA wc;
    RECT client;
    MSG msg;
    int width, height;
    DWORD exStyle, style;
    LPCSTR title;
    HWND running;

    FillSaverClass(&wc);
    if (parent != NULL) {
        GetClientRect(parent, &client);
        width = client.right;
        height = client.bottom;
        PreviewFlag = 1;
        exStyle = 0;
        title = PREVIEW_TITLE;
        style = PREVIEW_STYLE;
    } else {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        running = FindWindowA(SAVER_CLASS, FULL_SCREEN_TITLE);
        if (running != NULL && IsWindow(running)) {
            SetForegroundWindow(running);
            return 0;
        }
        LoadPasswordProvider();
        exStyle = WS_EX_TOPMOST;
        title = FULL_SCREEN_TITLE;
        style = FULL_SCREEN_STYLE;
    }

    if (RegisterClassA(&wc))
        SaverWindow = CreateWindowExA(exStyle, SAVER_CLASS, title, style, 0, 0, width, height,
                                      parent, NULL, ModuleInstance, NULL);

    /* Without a window no message will ever end a loop: report the run as failed. */
    msg.wParam = (WPARAM)-1;
    if (SaverWindow != NULL) {
        if (!PreviewFlag)
            SetForegroundWindow(SaverWindow);
        while (GetMessageA(&msg, NULL, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    UnloadPasswordProvider();
    return (int)msg.wParam;
}

static void InputMethodOff(HWND window) {
    /* Only an input method the platform has already loaded counts; the saver never loads one. */
    InputMethodModule = GetModuleHandleA("IMM32.DLL");
    if (InputMethodModule != NULL)
        InputMethodEntry =
            (AssociateContextProc)(void *)GetProcAddress(InputMethodModule, "ImmAssociateContext");
    if (InputMethodEntry != NULL)
        SavedInputContext = InputMethodEntry(window, NULL);
}

static void InputMethodRestore(HWND window) {
    if (InputMethodModule != NULL && InputMethodEntry != NULL && SavedInputContext != NULL)
        InputMethodEntry(window, SavedInputContext);
}

static LRESULT ForwardToParent(HWND window, UINT message, LPARAM lParam) {
    HWND parent = GetParent(window);

    if (parent != NULL && IsWindow(parent))
        PostMessageA(parent, message, (WPARAM)parent, lParam);
    return 1;
}

static BOOL IsSwallowedCommand(WPARAM command) {
    return command == SC_NEXTWINDOW || command == SC_PREVWINDOW || command == SC_SCREENSAVE;
}

LRESULT CALLBACK ShellWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        InputMethodOff(window);
        GetCursorPos(&ReferenceCursorPos);
        if (!PreviewFlag)
            SetCursor(NULL);
        break;
    case WM_DESTROY:
        InputMethodRestore(window);
        PostQuitMessage(0);
        break;
    case WM_SETTEXT:
        /* The title is how a second run finds this saver: it never changes. */
        return 0;
    case WM_PAINT:
        if (ClosingFlag)
            return DefWindowProcA(window, message, wParam, lParam);
        if (!PreviewFlag)
            SetCursor(NULL);
        break;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (PreviewFlag)
            return ForwardToParent(window, message, lParam);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (ClosingFlag)
            return DefWindowProcA(window, message, wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        if (!PreviewFlag && IsSwallowedCommand(wParam))
            return 0;
        break;
    case WM_TIMER:
        if (ClosingFlag)
            return 0;
        Sleep(0);
        break;
    }
    return SaverProc(window, message, wParam, lParam);
}
