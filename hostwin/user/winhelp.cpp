// The help viewer. There is none in this runtime: every request is recorded and fails, as on
// a system without the viewer or the help file, so programs show their own failure message.
#include "winhelp.h"

#include "core/journal.h"
#include "core/runtime.h"

#include <windows.h>

namespace hostwin::user {

std::vector<testing::HelpRequest> &HelpRequests() {
    static auto *requests = new std::vector<testing::HelpRequest>();
    return *requests;
}

} // namespace hostwin::user

BOOL WINAPI WinHelpA(HWND owner, LPCSTR file, UINT command, ULONG_PTR data) {
    using namespace hostwin;
    core::Init();
    user::HelpRequests().push_back({owner, file && !IS_INTRESOURCE(file) ? file : "", command,
                                    static_cast<std::uint64_t>(data)});
    SetLastError(ERROR_FILE_NOT_FOUND);
    core::Journal("WinHelpA",
                  {core::Arg(owner), core::Arg(file), core::Arg(command), core::Arg(data)},
                  core::Arg(FALSE));
    return FALSE;
}
