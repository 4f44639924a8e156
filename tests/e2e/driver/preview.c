#include "driver.h"

#include <stdio.h>
#include <string.h>

#define PARENT_CLASS "VelmoraE2EPreviewParent"
#define PARENT_CX 152
#define PARENT_CY 112

/* What the saver forwarded to the driver's window. */
struct Forwarded {
    int count;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int sent; /* arrived by SendMessage rather than through the queue */
};

/* Written by ParentProc and read by ExpectForwarded, both on the driver's thread, so it needs no
   lock. It holds the last request, while count tells how many came. */
static struct Forwarded Received;

static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_HELP || msg == WM_CONTEXTMENU) {
        Received.count++;
        Received.message = msg;
        Received.wParam = wp;
        Received.lParam = lp;
        /* InSendMessage describes the message being handled now, so it has to be asked here and
           not after the pump. */
        Received.sent = InSendMessage();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

/* Creates the visible host window, or returns NULL when the class or the window cannot be made.
   Other scenarios also use it as a plain window that can take the foreground. */
HWND CreatePreviewParent(void) {
    static ATOM atom;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    RECT rc = {0, 0, PARENT_CX, PARENT_CY};
    HWND hwnd;
    /* A class can be registered once per process, while this runs once per scenario. After a
       failure atom stays 0 and the next call tries again. */
    if (!atom) {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = PARENT_CLASS;
        if (!(atom = RegisterClassA(&wc)))
            return NULL;
    }
    /* The constants give the client area, which the preview must fill. The call widens rc by
       caption and borders, moving left and top below zero, so the outer size has to be taken as
       differences. */
    AdjustWindowRect(&rc, style, FALSE);
    hwnd = CreateWindowExA(0, PARENT_CLASS, "preview host", style, 600, 100, rc.right - rc.left,
                           rc.bottom - rc.top, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (hwnd) {
        UpdateWindow(hwnd);
        /* Gives the new window time to handle its first messages before a saver is started in it. */
        Pump(100);
    }
    return hwnd;
}

void DestroyPreviewParent(HWND parent) {
    if (parent)
        DestroyWindow(parent);
    Pump(50);
}

/* The longest a forwarded request may take to reach the parent. */
#define FORWARD_MS 5000

/* How a forwarded request must look at the parent. */
enum Forwarding {
    /* Posted with the parent as wParam and the sender's lParam. */
    FORWARD_EXACT,
    /* A help request carries a pointer to its record: each process sees the record at an
     * address of its own, and the platform refuses to queue a message that holds one. Only
     * what does arrive can be checked. */
    FORWARD_IF_QUEUED,
};

static void ExpectForwarded(struct Scenario *s, HWND parent, HWND child, UINT msg, const char *name,
                            LPARAM lp, enum Forwarding how) {
    LRESULT r;
    memset(&Received, 0, sizeof Received);
    r = SendMessageA(child, msg, (WPARAM)child, lp);
    Expect(s, r == 1, "%s returned %ld", name, (long)r);
    /* A posted message arrives when the parent's queue is next read, which on a busy machine
     * can be long after the send; a second copy would come right behind the first. */
    if (how == FORWARD_EXACT) {
        DWORD start = GetTickCount();
        while (Received.count == 0 && GetTickCount() - start < FORWARD_MS)
            Pump(20);
    }
    Pump(300);
    if (how == FORWARD_IF_QUEUED && Received.count == 0)
        return;
    if (!Expect(s, Received.count == 1 && Received.message == msg, "%s reached the parent %d times",
                name, Received.count))
        return;
    Expect(s, !Received.sent, "%s was sent to the parent, not posted", name);
    Expect(s, Received.wParam == (WPARAM)parent, "%s came with wParam %p, not the parent", name,
           (void *)Received.wParam);
    if (how == FORWARD_EXACT)
        Expect(s, Received.lParam == lp, "%s came with lParam 0x%lx, expected 0x%lx", name,
               (unsigned long)Received.lParam, (unsigned long)lp);
}

static void RunPreview(const char *mode) {
    struct Scenario s;
    struct SaverRun run;
    HWND parent = CreatePreviewParent(), child;
    char tail[32];

    ScenarioBegin(&s, "mode \"%s <driver window>\" runs a preview inside it", mode);
    /* The jumps to done can come before StartSaver, and EndRun reads this flag. */
    run.started = 0;
    if (!Expect(&s, parent != NULL, "cannot create the parent window"))
        goto done;
    /* Window handles have 32 significant bits, so the cut to DWORD loses nothing and gives a plain
       decimal number. */
    snprintf(tail, sizeof tail, "%s %lu", mode, (unsigned long)(DWORD)(ULONG_PTR)parent);
    if (!Expect(&s, StartSaver(&run, SaverProgram, tail), "cannot start %s", SaverProgram))
        goto done;
    child = WaitForPreviewChild(parent, APPEAR_MS);
    if (!Expect(&s, child != NULL, "no " SAVER_CLASS " child appeared"))
        goto done;
    {
        DWORD pid = 0, style = (DWORD)GetWindowLongA(child, GWL_STYLE);
        RECT client, rc;
        GetWindowThreadProcessId(child, &pid);
        GetClientRect(parent, &client);
        GetWindowRect(child, &rc);
        /* Converts the child's two corners from screen to parent client coordinates, so that they
           compare directly with the client rectangle: a child that fills the parent gives
           0,0-152,112. */
        MapWindowPoints(NULL, parent, (POINT *)&rc, 2);
        Expect(&s, pid == run.pi.dwProcessId, "the child belongs to another process");
        Expect(&s, WindowTextIs(child, PREVIEW_TITLE), "the child is not titled \"%s\"",
               PREVIEW_TITLE);
        Expect(&s, style == PREVIEW_STYLE, "child style 0x%08lx", (unsigned long)style);
        Expect(&s, EqualRect(&rc, &client),
               "child at %ld,%ld-%ld,%ld in a client area of %ld,%ld-%ld,%ld", rc.left, rc.top,
               rc.right, rc.bottom, client.left, client.top, client.right, client.bottom);
        /* A preview is not a running saver: it must not be found as one. */
        Expect(&s, FindWindowA(SAVER_CLASS, FULL_SCREEN_TITLE) == NULL,
               "the preview is found as a full-screen saver");
    }
    {
        /* Input inside the preview is the control panel's business: nothing closes it. */
        POINT inside = {PARENT_CX / 2, PARENT_CY / 2};
        ClientToScreen(parent, &inside);
        PostMessageA(child, WM_KEYDOWN, 'A', 0);
        PostMessageA(child, WM_SYSKEYDOWN, VK_MENU, 0);
        PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageA(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
        PostMessageA(child, WM_MOUSEMOVE, 0, MAKELPARAM(100, 80));
        /* Real pointer movement follows the posted messages. The first point is the middle, 76,56,
           and the second is 106,76, both inside the 152 by 112 client area. */
        MoveCursorTo(inside.x, inside.y);
        Pump(100);
        MoveCursorTo(inside.x + 30, inside.y + 20);
        Expect(&s, StaysOpen(&run, child, STAY_OPEN_MS), "input closed the preview");
    }
    /* The requests need a live child, and the first failure is the one reported, so a failed
       scenario goes straight to the cleanup. */
    if (!ScenarioFailed(&s)) {
        HELPINFO info;
        memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.hItemHandle = child;
        info.MousePos.x = 20;
        info.MousePos.y = 30;
        ExpectForwarded(&s, parent, child, WM_HELP, "WM_HELP", (LPARAM)&info, FORWARD_IF_QUEUED);
        /* These coordinates pack into 0x2D007B, a plain number that means the same in both
           processes, so it must arrive unchanged. */
        ExpectForwarded(&s, parent, child, WM_CONTEXTMENU, "WM_CONTEXTMENU", MAKELPARAM(123, 45),
                        FORWARD_EXACT);
        Expect(&s, IsRunning(&run) && IsWindow(child), "a forwarded request closed the preview");
    }
    if (!ScenarioFailed(&s)) {
        /* Posted, so the driver does not block on the saver while it shuts down. */
        PostMessageA(child, WM_CLOSE, 0, 0);
        ExpectCleanExit(&s, &run);
        Expect(&s, !IsWindow(child), "the child outlived its process");
    }
done:
    EndRun(&run);
    DestroyPreviewParent(parent);
    ScenarioEnd(&s);
}

void RunPreviewScenarios(void) {
    RunPreview("/p");
    RunPreview("/l");
}
