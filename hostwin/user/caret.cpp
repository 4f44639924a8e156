// The caret's blink, which the edit boxes follow.
#include "core/runtime.h"

#include <windows.h>

namespace {

// The platform's default: half a second, a little more.
constexpr UINT kBlinkMs = 530;

} // namespace

UINT WINAPI GetCaretBlinkTime(void) {
    hostwin::core::Init();
    return kBlinkMs;
}
