#pragma once

#include <hostwin/testing.h>

#include <deque>
#include <string>
#include <vector>

namespace hostwin::user {

std::vector<testing::MessageBoxRecord> &MessageBoxes();
// Answers a test gave for the next boxes, in order.
std::deque<int> &ScriptedMessageBoxAnswers();
// Shows the box and waits for the user's button (user/msgbox_dialog.cpp); 0 when it could not
// be shown.
int ShowMessageBox(HWND owner, const std::string &text, const std::string &caption, UINT type,
                   const std::vector<int> &buttons, int default_index);

} // namespace hostwin::user
