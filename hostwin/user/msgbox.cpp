// Message boxes. Headless, nobody can answer: the box is recorded and taken as confirmed.
#include "core/journal.h"
#include "core/runtime.h"
#include "user/msgbox.h"

namespace hostwin::user {

std::vector<testing::MessageBoxRecord> &MessageBoxes() {
    static auto *boxes = new std::vector<testing::MessageBoxRecord>();
    return *boxes;
}

} // namespace hostwin::user

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    using namespace hostwin;
    core::Init();
    const int result = IDOK;
    user::MessageBoxes().push_back({owner, text && !IS_INTRESOURCE(text) ? text : "",
                                    caption && !IS_INTRESOURCE(caption) ? caption : "Error", type,
                                    result});
    core::Journal("MessageBoxA",
                  {core::Arg(owner), core::Arg(text), core::Arg(caption), core::Arg(type)},
                  core::Arg(result));
    return result;
}
