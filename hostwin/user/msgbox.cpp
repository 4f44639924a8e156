// Message boxes. Headless, nobody reads them: the box is recorded and answered at once, with
// the answer a test scripted when it is one of the box's buttons, else with its default
// button, as a user pressing Enter would.
#include "core/journal.h"
#include "core/runtime.h"
#include "user/msgbox.h"

#include <windows.h>

#include <array>
#include <vector>

namespace hostwin::user {

namespace {

std::vector<int> Buttons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {};
    }
}

int Answer(UINT type) {
    const auto buttons = Buttons(type);
    auto &script = ScriptedMessageBoxAnswers();
    if (!script.empty()) {
        const int scripted = script.front();
        script.pop_front();
        for (int b : buttons)
            if (b == scripted)
                return scripted;
    }
    // The help button does not end a box; the default button is the first unless MB_DEFBUTTONn.
    const std::size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

} // namespace

std::vector<testing::MessageBoxRecord> &MessageBoxes() {
    static auto *boxes = new std::vector<testing::MessageBoxRecord>();
    return *boxes;
}

std::deque<int> &ScriptedMessageBoxAnswers() {
    static auto *answers = new std::deque<int>();
    return *answers;
}

} // namespace hostwin::user

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    using namespace hostwin;
    core::Init();
    int result = 0;
    if (user::Buttons(type).empty() || (owner && !IsWindow(owner))) {
        SetLastError(owner && !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE
                                               : ERROR_INVALID_MSGBOX_STYLE);
    } else {
        result = user::Answer(type);
        user::MessageBoxes().push_back({owner, text && !IS_INTRESOURCE(text) ? text : "",
                                        caption && !IS_INTRESOURCE(caption) ? caption : "Error",
                                        type, result});
    }
    core::Journal("MessageBoxA",
                  {core::Arg(owner), core::Arg(text), core::Arg(caption), core::Arg(type)},
                  core::Arg(result));
    return result;
}
