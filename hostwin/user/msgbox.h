#pragma once

#include <hostwin/testing.h>

#include <deque>
#include <vector>

namespace hostwin::user {

std::vector<testing::MessageBoxRecord> &MessageBoxes();
// Answers a test gave for the next boxes, in order.
std::deque<int> &ScriptedMessageBoxAnswers();

} // namespace hostwin::user
