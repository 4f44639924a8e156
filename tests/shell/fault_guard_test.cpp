// A fault inside the job ends it through the guard, which tells the system no saver runs.
#include "saver_fixture.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace saver_test;

namespace {

// Raises real faults from a call scheduled into the running saver and checks how the job ends.
// Both variables are volatile so that the compiler cannot work out the null access or the division
// beforehand and drop or change it.
int *volatile nowhere = nullptr;
volatile int zero = 0;

struct FaultCase {
    const char *name;
    void (*fault)();
    DWORD code;
};

const FaultCase kFaults[] = {
    {"write through null", [] { *nowhere = 1; }, EXCEPTION_ACCESS_VIOLATION},
    {"read through null", [] { zero = *nowhere; }, EXCEPTION_ACCESS_VIOLATION},
    {"integer division by zero", [] { zero = 10 / zero; }, EXCEPTION_INT_DIVIDE_BY_ZERO},
};

// Looks through the recorded calls for SPI_SCREENSAVERRUNNING with 0 as its second argument, the
// value that reports the saver as stopped.
bool ToldNoSaverRuns() {
    for (const auto &call : ht::CallsNamed("SystemParametersInfoA"))
        if (call.args.size() >= 2 && call.args[0] == SPI_SCREENSAVERRUNNING && call.args[1] == 0)
            return true;
    return false;
}

TEST(FaultGuard, HandledFaultEndsTheJobWithItsCode) {
    for (const auto &c : kFaults) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            After(100, c.fault);
            // Returns in spite of the fault, because the guard turns it into the job's result; the
            // recorded calls can then still be searched.
            long long result = RunTail("/s");
            scenario::Note("told", ToldNoSaverRuns());
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        // Exception codes such as 0xC0000005 have the top bit set, so both sides are compared as
        // 32-bit unsigned values, whatever the sign extension.
        EXPECT_EQ(static_cast<DWORD>(outcome.result), c.code);
        EXPECT_EQ(outcome.Note("told"), "1");
    }
}

TEST(FaultGuard, FaultTheReportDoesNotHandleTakesItsCourse) {
    auto outcome = scenario::Run([]() -> long long {
        ht::SetUnhandledExceptionAnswer(EXCEPTION_CONTINUE_SEARCH);
        After(100, [] { *nowhere = 1; });
        return RunTail("/s");
    });
    // The fault kills the scenario before it can return, so only the signal is left to check.
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.signal, SIGSEGV);
}

} // namespace
