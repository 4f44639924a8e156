// The kernel's narrow-string routines. The runtime's code page is single-byte, so every
// character is one byte; null pointers are refused as Windows refuses them, without a crash.
#include "core/text.h"

#include <windows.h>

#include <cstring>

LPSTR WINAPI CharNextA(LPCSTR text) {
    if (!text)
        return nullptr;
    return const_cast<LPSTR>(*text ? text + 1 : text);
}

LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR current) {
    if (!start || !current)
        return const_cast<LPSTR>(current);
    return const_cast<LPSTR>(current > start ? current - 1 : start);
}

int WINAPI lstrlenA(LPCSTR text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

LPSTR WINAPI lstrcpyA(LPSTR to, LPCSTR from) {
    if (!to || !from) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::memmove(to, from, std::strlen(from) + 1);
    return to;
}

LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, int max_length) {
    if (!to || !from) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (max_length <= 0)
        return to;
    int i = 0;
    for (; i < max_length - 1 && from[i]; ++i)
        to[i] = from[i];
    to[i] = '\0';
    return to;
}

LPSTR WINAPI lstrcatA(LPSTR to, LPCSTR from) {
    if (!to || !from) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::memmove(to + std::strlen(to), from, std::strlen(from) + 1);
    return to;
}

namespace {
int Compare(LPCSTR a, LPCSTR b, bool fold) {
    // A null string sorts before every other string, as Windows orders them.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(fold ? hostwin::core::AsciiLower(*a) : *a);
        unsigned char cb = static_cast<unsigned char>(fold ? hostwin::core::AsciiLower(*b) : *b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
    }
}
} // namespace

int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
    return Compare(a, b, false);
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    return Compare(a, b, true);
}
