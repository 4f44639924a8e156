/*
 * Hands out the list of help requests by mutable reference, so a caller's changes reach the list
 * itself.
 */
#pragma once

#include <hostwin/testing.h>

#include <vector>

namespace hostwin::user {

std::vector<testing::HelpRequest> &HelpRequests();

} // namespace hostwin::user
