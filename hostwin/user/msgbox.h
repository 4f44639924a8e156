#pragma once

#include <hostwin/testing.h>

#include <vector>

namespace hostwin::user {

std::vector<testing::MessageBoxRecord> &MessageBoxes();

} // namespace hostwin::user
