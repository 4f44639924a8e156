// Time as the program sees it: the driver's clock (virtual when headless).
#include "drivers/driver.h"
#include "core/journal.h"
#include "core/runtime.h"

#include <windows.h>

#include <sched.h>

namespace {
constexpr DWORD kInfinite = 0xFFFFFFFF;
}

DWORD WINAPI GetTickCount(void) {
    hostwin::core::Init();
    return static_cast<DWORD>(hostwin::driver::Current().Now() & 0xFFFFFFFFu);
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
            driver::Current().Wait(std::nullopt, false);
    }
    driver::Current().Sleep(ms);
}
