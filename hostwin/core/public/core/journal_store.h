// Where the journal lives; read by the testing API.
#pragma once

#include <hostwin/testing.h>

#include <vector>

namespace hostwin::core {

std::vector<hostwin::testing::Call> &JournalEntries();

} // namespace hostwin::core
