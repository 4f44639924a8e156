// Message boxes: recorded, then shown (user/msgbox_dialog.cpp) until the user presses one of
// its buttons. A test that scripted an answer gets it at once instead: the scripted button when
// it is one of the box's, else the default button, as a user pressing Enter would.
#include "core/journal.h"
#include "core/runtime.h"
#include "user/msgbox.h"

#include <windows.h>

#include <array>
#include <string>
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

int Answer(HWND owner, const std::string &text, const std::string &caption, UINT type) {
    const auto buttons = Buttons(type);
    // The help button does not end a box; the default button is the first unless MB_DEFBUTTONn.
    std::size_t index = (type & MB_DEFMASK) >> 8;
    if (index >= buttons.size())
        index = 0;
    auto &script = ScriptedMessageBoxAnswers();
    if (script.empty())
        return ShowMessageBox(owner, text, caption, type, buttons, static_cast<int>(index));
    const int scripted = script.front();
    script.pop_front();
    for (int b : buttons)
        if (b == scripted)
            return scripted;
    return buttons[index];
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
        const std::string shown_text = text && !IS_INTRESOURCE(text) ? text : "";
        const std::string shown_caption = caption && !IS_INTRESOURCE(caption) ? caption : "Error";
        // Recorded when shown, so a test can see the box while it waits.
        auto &boxes = user::MessageBoxes();
        boxes.push_back({owner, shown_text, shown_caption, type, 0});
        const std::size_t at = boxes.size() - 1;
        result = user::Answer(owner, shown_text, shown_caption, type);
        user::MessageBoxes()[at].answer = result;
    }
    core::Journal("MessageBoxA",
                  {core::Arg(owner), core::Arg(text), core::Arg(caption), core::Arg(type)},
                  core::Arg(result));
    return result;
}
