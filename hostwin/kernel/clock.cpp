// Time as the program sees it: the runtime's virtual clock.
#include "drivers/headless/headless.h"
#include "core/journal.h"
#include "core/runtime.h"

#include <windows.h>

#include <sched.h>

namespace {
constexpr DWORD kInfinite = 0xFFFFFFFF;
}

DWORD WINAPI GetTickCount(void) {
    hostwin::core::Init();
    return static_cast<DWORD>(hostwin::backend::Now() & 0xFFFFFFFFu);
}

VOID WINAPI Sleep(DWORD ms) {
    using namespace hostwin;
    core::Init();
    core::Journal("Sleep", {core::Arg(ms)}, 0);
    if (ms == 0) {
        sched_yield();
        return;
    }
    if (ms == kInfinite) {
        // A sleep for ever is a wait that can never end.
        for (;;)
            backend::Idle();
    }
    backend::AdvanceTo(backend::Now() + ms);
}
