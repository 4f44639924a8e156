/*
 * Keeps a window's input context in the window record itself: ImmAssociateContext swaps it and
 * journals the call, and Export hands that function out by name.
 */
#include "imm32/imm32.h"

#include "core/handle.h"
#include "core/journal.h"
#include "user/window.h"

namespace hostwin::imm32 {

namespace {

constexpr std::uint32_t kDefaultContext = 0x000A1C00;

HANDLE WINAPI ImmAssociateContext(HWND hwnd, HANDLE context) {
    HANDLE previous = nullptr;
    if (auto window = user::Lookup(hwnd)) {
        previous = window->input_context;
        window->input_context = context;
    } else {
        // The failed call is still journaled, and its null result looks like that of a window
        // without a context.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    core::Journal("ImmAssociateContext", {core::Arg(hwnd), core::Arg(context)},
                  core::Arg(previous));
    return previous;
}

} // namespace

HANDLE DefaultContext() {
    return core::MakeHandle<HANDLE>(kDefaultContext);
}

FARPROC Export(std::string_view name) {
    if (name == "ImmAssociateContext")
        // Through void (*)(), the type that stands for any function.
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ImmAssociateContext));
    return nullptr;
}

} // namespace hostwin::imm32
