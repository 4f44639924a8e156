// The rectangle helper that belongs with drawing; the others live with the window manager.
#include <windows.h>

BOOL WINAPI EqualRect(const RECT *a, const RECT *b) {
    if (!a || !b)
        return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
