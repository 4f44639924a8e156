// The testing API of the dialog manager, message boxes and help.
#include <hostwin/testing.h>

#include "drivers/driver.h"
#include "core/runtime.h"
#include "dialog_manager.h"
#include "user/input.h"
#include "user/msgbox.h"
#include "queue.h"
#include "winhelp.h"

namespace hostwin::testing {

// Takes the first match in the top-level order, passing over hidden windows and those that are not
// dialogs. A null caption accepts any dialog; otherwise the title must match exactly, including
// case.
HWND FindDialog(const char *caption) {
    core::Init();
    for (auto handle : user::TopLevelOrder()) {
        auto window = user::LookupValue(handle);
        if (!window || !window->Visible() || !user::dialog::Find(window->Hwnd()))
            continue;
        if (!caption || window->title == caption)
            return window->Hwnd();
    }
    return nullptr;
}

std::vector<HWND> DialogControls(HWND dialog) {
    core::Init();
    return user::dialog::Controls(dialog);
}

void ScheduleTyping(std::uint64_t at, const std::string &text) {
    ScheduleCall(at, [text] {
        // The target is found once, when the call runs, so the whole text goes to that window.
        // Only WM_CHAR is posted, without key-down or key-up messages.
        auto target = user::KeyboardTarget();
        if (!target)
            return;
        // Unsigned, so that a byte such as 0xE9 arrives as 233 and is not sign-extended.
        for (unsigned char c : text)
            user::Post(*target->queue, target->Hwnd(), WM_CHAR, c, 1);
    });
}

void ScheduleDialogClick(std::uint64_t at, int control_id) {
    ScheduleCall(at, [control_id] {
        // Looked up when the call runs, so a click can be scheduled before its dialog exists.
        HWND control = GetDlgItem(FindDialog(), control_id);
        auto window = user::Lookup(control);
        if (!window)
            return;
        const POINT origin = user::ScreenOrigin(*window);
        // The move comes first because a press lands wherever the cursor is. A control at (100,
        // 50) of size 80 by 20 is clicked at (140, 60).
        ScheduleMouseMove(driver::Current().Now(), origin.x + window->Width() / 2,
                          origin.y + window->Height() / 2);
        ScheduleButton(driver::Current().Now(), Button::Left, true);
        ScheduleButton(driver::Current().Now(), Button::Left, false);
    });
}

void ScriptMessageBoxAnswer(int answer) {
    core::Init();
    user::ScriptedMessageBoxAnswers().push_back(answer);
}

const std::vector<HelpRequest> &HelpRequests() {
    return user::HelpRequests();
}

} // namespace hostwin::testing
