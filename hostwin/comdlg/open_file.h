// The open-file dialog's state: the answers a test scripted and what each dialog was shown.
#pragma once

#include <hostwin/testing.h>

#include <deque>
#include <vector>

namespace hostwin::comdlg {

std::deque<testing::OpenFileAnswer> &ScriptedAnswers();
std::vector<testing::OpenFileRequest> &Requests();

} // namespace hostwin::comdlg
