// The start-up code of a program built on hostwin: the runtime, the command line, WinMain,
// and the normal exit path with WinMain's result.
#include "core/runtime.h"
#include "kernel/cmdline.h"
#include "kernel/module.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The command tail as Windows' start-up code passes it: the program name (quoted or up to the
// first blank) and the blanks after it taken off.
LPSTR CommandTail(LPSTR line) {
    char *p = line;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        while (static_cast<unsigned char>(*p) > ' ')
            ++p;
    }
    while (*p && static_cast<unsigned char>(*p) <= ' ')
        ++p;
    return p;
}

} // namespace

int main(int argc, char **argv) {
    // The host's window is known before the runtime starts, so its screen can be that window.
    hostwin::kernel::SetCommandLineFromArguments(argc, argv);
    hostwin::core::Init();
    const int result =
        WinMain(GetModuleHandleA(nullptr), nullptr, CommandTail(GetCommandLineA()), SW_SHOWDEFAULT);
    std::exit(result);
}
