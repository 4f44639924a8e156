// Each scenario runs in a forked process with its own runtime home; the test fails when the
// child's expectations fail or the child does not come back (a dialog left waiting for ever
// ends the process).
#pragma once

#include "scenario.h"

#include <gtest/gtest.h>

#include <functional>

namespace dialog_test {

inline scenario::Outcome RunIsolated(const std::function<void()> &body) {
    auto outcome = scenario::Run([&]() -> long long {
        body();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_TRUE(outcome.finished) << "the scenario did not finish (exit status "
                                  << outcome.exit_status << ", signal " << outcome.signal << ")";
    EXPECT_EQ(outcome.result, 0) << "expectations failed inside the scenario";
    return outcome;
}

} // namespace dialog_test
