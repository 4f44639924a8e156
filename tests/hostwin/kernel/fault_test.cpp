// Processor faults reach the top-level exception filter as Windows exceptions, and the
// filter's answer decides how the process goes on.
#include "scenario.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Volatile makes the compiler read these at run time. Otherwise it could work out the division or
// the null access in advance and leave out the very instruction that has to fault.
volatile int zero = 0;
volatile int sink = 0;
// The pointer itself is volatile, not the int it points to, so its null value stays unknown to the
// compiler.
int *volatile null_pointer = nullptr;

[[gnu::noinline]] void WriteThroughNull() {
    *null_pointer = 1;
}
[[gnu::noinline]] int ReadThroughNull() {
    return *null_pointer;
}
// Relies on a processor that traps on integer division by zero, as x86 does.
[[gnu::noinline]] int DivideByZero() {
    return 10 / zero;
}
[[gnu::noinline]] void IllegalInstruction() {
    __builtin_trap();
}

struct FaultCase {
    const char *name;
    void (*cause)();
    DWORD code;
    ULONG_PTR access; // for access violations: 0 read, 1 write
};

// 99 is neither an access kind nor the address that these faults give, so a value that was not
// recorded stands out.
DWORD seen_code = 0;
DWORD seen_parameters = 0;
ULONG_PTR seen_access = 99;
ULONG_PTR seen_address = 99;

// Prints the record because the globals it fills belong to the child process; the parent gets only
// the text and parses it with the same format. Both information entries are read for every kind of
// fault, but the test compares them for access violations only.
LONG WINAPI RecordAndExecute(EXCEPTION_POINTERS *info) {
    seen_code = info->ExceptionRecord->ExceptionCode;
    seen_parameters = info->ExceptionRecord->NumberParameters;
    seen_access = info->ExceptionRecord->ExceptionInformation[0];
    seen_address = info->ExceptionRecord->ExceptionInformation[1];
    std::printf("code=%08X params=%u access=%lu address=%lu\n", static_cast<unsigned>(seen_code),
                static_cast<unsigned>(seen_parameters), static_cast<unsigned long>(seen_access),
                static_cast<unsigned long>(seen_address));
    // Output to a pipe is held in a buffer, and the process is about to end without returning to
    // the code that faulted.
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

// The child sends its standard output into a pipe, sets the filter and faults. The parent reads
// the pipe only after the child has ended, which works because the single line fits in the pipe's
// buffer.
TEST_P(Faults, ReachTheFilterAndEndTheProcessWithTheCode) {
    const FaultCase c = GetParam();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const int status = scenario::RunChecked([&] {
        dup2(out[1], STDOUT_FILENO);
        // The result is the previous filter, null in a process that has set none.
        EXPECT_EQ(SetUnhandledExceptionFilter(RecordAndExecute), nullptr);
        c.cause();
        _exit(0); // not reached
    });
    // The parent's own write end must be closed first, or a read from a child that printed nothing
    // would wait for ever.
    close(out[1]);
    char text[256] = {};
    (void)!read(out[0], text, sizeof text - 1);
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    // An exit status keeps only the low 8 bits: 0xC0000005 arrives as 5.
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.code & 0xFF));
    unsigned code = 0, params = 0;
    unsigned long access = 0, address = 0;
    ASSERT_EQ(std::sscanf(text, "code=%X params=%u access=%lu address=%lu", &code, &params, &access,
                          &address),
              4)
        << text;
    EXPECT_EQ(code, c.code);
    if (c.code == EXCEPTION_ACCESS_VIOLATION) {
        EXPECT_EQ(params, 2u);
        EXPECT_EQ(access, c.access);
        EXPECT_EQ(address, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Faults,
    ::testing::Values(
        FaultCase{"write", WriteThroughNull, EXCEPTION_ACCESS_VIOLATION, 1},
        FaultCase{"read", [] { sink = ReadThroughNull(); }, EXCEPTION_ACCESS_VIOLATION, 0},
        FaultCase{"divide", [] { sink = DivideByZero(); }, EXCEPTION_INT_DIVIDE_BY_ZERO, 0},
        FaultCase{"illegal", IllegalInstruction, EXCEPTION_ILLEGAL_INSTRUCTION, 0}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

// Global because a filter is handed nothing but the exception, so it can find the way back only
// through shared state.
std::jmp_buf guard;
int filter_calls = 0;

LONG WINAPI LeaveByLongjmp(EXCEPTION_POINTERS *) {
    ++filter_calls;
    std::longjmp(guard, 1);
}

// Three rounds, because longjmp skips whatever would follow the filter's return. If the signal
// stayed blocked after the first jump, the second fault would kill the process.
TEST(FaultGuard, FilterMayLeaveByLongjmpAndCatchTheNextFaultToo) {
    EXPECT_SCENARIO([] {
        SetUnhandledExceptionFilter(LeaveByLongjmp);
        for (int round = 0; round < 3; ++round) {
            if (setjmp(guard) == 0) {
                WriteThroughNull();
                ADD_FAILURE() << "the fault did not reach the filter";
            }
        }
        EXPECT_EQ(filter_calls, 3);
    });
}

LONG WINAPI Search(EXCEPTION_POINTERS *) {
    return EXCEPTION_CONTINUE_SEARCH;
}

// Declining and having no filter at all must end alike: a report on standard error, then death by
// SIGSEGV itself, so that the parent sees a signal and not an exit code.
TEST(FaultGuard, ContinueSearchReportsAndDiesOfTheSignal) {
    // The cast gives both entries one type, which the loop needs to deduce its list.
    for (auto filter : {Search, static_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(nullptr)}) {
        int err[2];
        ASSERT_EQ(pipe(err), 0);
        const int status = scenario::RunChecked([&] {
            dup2(err[1], STDERR_FILENO);
            SetUnhandledExceptionFilter(filter);
            WriteThroughNull();
            _exit(0);
        });
        close(err[1]);
        char text[512] = {};
        (void)!read(err[0], text, sizeof text - 1);
        close(err[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_NE(std::strstr(text, "hostwin: unhandled exception 0xC0000005 at "), nullptr)
            << text;
    }
}

int fixes = 0;
void *page = nullptr;
LONG WINAPI RepairAndContinue(EXCEPTION_POINTERS *info) {
    // Makes the page writable and lets the faulting instruction run again.
    ++fixes;
    // Only the planned page is repaired. Continuing after any other fault would run the same
    // instruction into it again without end.
    if (info->ExceptionRecord->ExceptionInformation[1] != reinterpret_cast<ULONG_PTR>(page))
        return EXCEPTION_CONTINUE_SEARCH;
    mprotect(page, 4096, PROT_READ | PROT_WRITE);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The store of 5 hits a read-only page, the filter makes it writable, and the same store runs
// again and succeeds. One call of the filter and the value 5 show that nothing was skipped or
// repeated.
TEST(FaultGuard, ContinueExecutionReturnsToTheFault) {
    EXPECT_SCENARIO([] {
        page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        SetUnhandledExceptionFilter(RepairAndContinue);
        *static_cast<volatile int *>(page) = 5;
        EXPECT_EQ(fixes, 1);
        EXPECT_EQ(*static_cast<volatile int *>(page), 5);
    });
}

// The test puts the wanted answer into the record. EXCEPTION_CONTINUE_EXECUTION is -1, which
// survives the trip through the unsigned field and back.
LONG WINAPI AnswerWith(EXCEPTION_POINTERS *info) {
    return static_cast<LONG>(info->ExceptionRecord->ExceptionInformation[0]);
}

// Calls the function directly with a made-up record, so no real fault is involved, and counts the
// reports afterwards. Three are due: two while no filter is set, and one when the filter answers
// EXCEPTION_CONTINUE_SEARCH. The filter's EXCEPTION_CONTINUE_EXECUTION and the null argument add
// none.
TEST(FaultGuard, UnhandledExceptionFilterAsksTheTopLevelFilterFirst) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    EXPECT_SCENARIO([&] {
        dup2(err[1], STDERR_FILENO);
        EXCEPTION_RECORD record{};
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        record.NumberParameters = 1;
        CONTEXT context{};
        EXCEPTION_POINTERS pointers{&record, &context};
        // No filter: the platform's report, answered as set.
        EXPECT_EQ(UnhandledExceptionFilter(&pointers), EXCEPTION_EXECUTE_HANDLER);
        hostwin::testing::SetUnhandledExceptionAnswer(EXCEPTION_CONTINUE_SEARCH);
        EXPECT_EQ(UnhandledExceptionFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);
        SetUnhandledExceptionFilter(AnswerWith);
        record.ExceptionInformation[0] = static_cast<ULONG_PTR>(EXCEPTION_CONTINUE_EXECUTION);
        EXPECT_EQ(UnhandledExceptionFilter(&pointers), EXCEPTION_CONTINUE_EXECUTION);
        record.ExceptionInformation[0] = EXCEPTION_CONTINUE_SEARCH; // falls to the report
        EXPECT_EQ(UnhandledExceptionFilter(&pointers), EXCEPTION_CONTINUE_SEARCH);
        EXPECT_EQ(UnhandledExceptionFilter(nullptr), EXCEPTION_CONTINUE_SEARCH);
        EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), AnswerWith);
    });
    close(err[1]);
    char text[1024] = {};
    (void)!read(err[0], text, sizeof text - 1);
    close(err[0]);
    int reports = 0;
    // Stepping one character on keeps strstr from finding the same report again.
    for (const char *p = text; (p = std::strstr(p, "hostwin: unhandled exception")); ++p)
        ++reports;
    EXPECT_EQ(reports, 3);
}

// An exception raised by software has to reach the same filter and end the process the same way:
// the low byte of 0xE0000042 is the exit status. Two arguments are passed because RecordAndExecute
// reads two.
TEST(FaultGuard, RaiseExceptionTakesTheSamePath) {
    const int status = scenario::RunChecked([] {
        SetUnhandledExceptionFilter(RecordAndExecute);
        const ULONG_PTR args[2] = {1, 0};
        RaiseException(0xE0000042, 0, 2, args);
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0x42);
}

} // namespace
