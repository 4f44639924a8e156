/*
 * Turns SIGSEGV, SIGBUS, SIGFPE and SIGILL into exception records and offers them to the one
 * filter the program has set. There are three ways to that filter: the signal handler, a program's
 * own raise, and a direct call to the platform's report; each has its own way of ending the
 * process. The filter pointer and the report's answer are plain globals shared by them all.
 * Signals reach the filter once the guard has been installed, whereas a raised exception needs no
 * signal at all.
 */
#include "kernel/fault.h"

#include "core/held_lock.h"
#include "core/runtime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ucontext.h>
#include <unistd.h>

namespace hostwin::kernel {

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER top_filter = nullptr;
// Handed back by UnhandledExceptionFilter after it has printed its line; the signal handler and
// RaiseException do not consult it.
LONG report_answer = EXCEPTION_EXECUTE_HANDLER;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The program's filter runs on this stack as well as the handler, so the size has to cover both. A
// separate stack lets the handler run when the fault was an overflow of the normal one.
constexpr std::size_t kAltStackSize = 256 * 1024;
alignas(16) char alt_stack[kAltStackSize];
// The frame of the handler that is running the filter, to tell a fault inside the filter
// (deeper on the signal stack) from a new fault after a filter left by longjmp.
const char *active_frame = nullptr;

// Writes straight to the descriptor because it is also called from the signal handler, where
// stdio's locks and buffers may be in mid-change. The longest line is about 62 characters, so 96
// cannot cut it.
void Report(DWORD code, const void *address) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "hostwin: unhandled exception 0x%08X at %p\n",
                                static_cast<unsigned>(code), address);
    if (n > 0)
        (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(n));
}

// The signal alone is too coarse for SIGBUS, SIGFPE and SIGILL, so si_code picks the exception. A
// SIGFPE with an si_code not listed, such as 0 from kill(), becomes an invalid floating-point
// operation.
DWORD CodeOf(int sig, int si_code) {
    switch (sig) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (si_code) {
        case FPE_INTDIV:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
            return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default:
            return EXCEPTION_FLT_INVALID_OPERATION;
        }
    case SIGILL:
        return (si_code == ILL_PRVOPC || si_code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                                : EXCEPTION_ILLEGAL_INSTRUCTION;
    default:
        return EXCEPTION_ILLEGAL_INSTRUCTION;
    }
}

// 0 read, 1 write, 8 execute: the first parameter of an access violation.
ULONG_PTR AccessKind(void *context) {
#if defined(__x86_64__)
    const auto *uc = static_cast<const ucontext_t *>(context);
    // The processor's page-fault error code: bit 4 marks an instruction fetch, bit 1 a write. 0x14
    // gives 8, 0x6 gives 1 and 0x4 gives 0. The fetch is tested first.
    const auto err = static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_ERR]);
    if (err & 0x10)
        return 8;
    return (err & 0x2) ? 1 : 0;
#else
    (void)context;
    return 0;
#endif
}

// The address of the faulting instruction, not of the data it touched; that one goes into the
// record's second parameter. Other processors fall back to si_addr.
const void *FaultAddress(void *context, const siginfo_t *info) {
#if defined(__x86_64__)
    return reinterpret_cast<const void *>(
        static_cast<const ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void *>(static_cast<const ucontext_t *>(context)->uc_mcontext.pc);
#else
    (void)context;
    return info->si_addr;
#endif
}

// The signal is unblocked because raise() on a blocked one would leave it pending and return.
// Should the process survive anyway, it exits with 128 plus the signal, 139 for SIGSEGV (11).
[[noreturn]] void DieOfSignal(int sig) {
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

bool OnAltStack(const char *p) {
    return p >= alt_stack && p < alt_stack + kAltStackSize;
}

void OnFault(int sig, siginfo_t *info, void *context) {
    const char marker = 0;
    // The stack grows downwards, so a fault inside the filter puts this marker below the active
    // one. After a longjmp the next signal starts again at the top of the stack, its marker is not
    // lower, and the filter is asked again.
    const bool nested =
        active_frame && OnAltStack(&marker) && OnAltStack(active_frame) && &marker < active_frame;

    EXCEPTION_RECORD record{};
    record.ExceptionCode = CodeOf(sig, info->si_code);
    record.ExceptionAddress = const_cast<void *>(FaultAddress(context, info));
    if (sig == SIGSEGV || sig == SIGBUS) {
        record.NumberParameters = 2;
        record.ExceptionInformation[0] = sig == SIGSEGV ? AccessKind(context) : 0;
        record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(info->si_addr);
    }
    CONTEXT processor{};
    // Gives the filter a way to the raw ucontext_t. It lives on the signal frame, so it is valid
    // only while the handler runs.
    processor.Opaque[0] = reinterpret_cast<DWORD64>(context);
    EXCEPTION_POINTERS pointers{&record, &processor};

    LONG answer = EXCEPTION_CONTINUE_SEARCH;
    if (top_filter && !nested) {
        // Saved and put back, not cleared, so that a return from the filter restores whatever
        // frame was recorded before.
        const char *outer = active_frame;
        active_frame = &marker;
        answer = top_filter(&pointers);
        active_frame = outer;
    }
    // Leaves without exit handlers, which must not run from a signal handler. The parent sees the
    // low 8 bits of the code: 0xC0000005 arrives as 5.
    if (answer == EXCEPTION_EXECUTE_HANDLER)
        _exit(static_cast<int>(record.ExceptionCode));
    // Returning retries the faulting instruction, so the filter must have removed the cause or the
    // same fault comes straight back.
    if (answer == EXCEPTION_CONTINUE_EXECUTION)
        return;
    Report(record.ExceptionCode, record.ExceptionAddress);
    // A fault of the processor repeats as soon as the handler returns and then takes the
    // default action; a signal sent by someone must be sent again.
    std::signal(sig, SIG_DFL);
    if (info->si_code <= 0)
        DieOfSignal(sig);
}

} // namespace

void InstallFaultGuard() {
    stack_t stack{};
    stack.ss_sp = alt_stack;
    stack.ss_size = kAltStackSize;
    const bool have_alt_stack = sigaltstack(&stack, nullptr) == 0;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    // SA_NODEFER keeps the signal unblocked while the handler runs: a fault inside the filter can
    // then reach OnFault again, and a filter left by longjmp does not leave the signal blocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | (have_alt_stack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
}

void SetReportAnswer(LONG answer) {
    report_answer = answer;
}

} // namespace hostwin::kernel

using hostwin::kernel::report_answer;
using hostwin::kernel::top_filter;

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER f) {
    hostwin::core::Init();
    const auto previous = top_filter;
    top_filter = f;
    return previous;
}

LONG WINAPI UnhandledExceptionFilter(struct _EXCEPTION_POINTERS *info) {
    hostwin::core::Init();
    if (!info || !info->ExceptionRecord)
        return EXCEPTION_CONTINUE_SEARCH;
    // The filter goes first, and any answer but "continue search" is final: nothing is printed
    // then.
    if (top_filter) {
        const LONG answer = top_filter(info);
        if (answer != EXCEPTION_CONTINUE_SEARCH)
            return answer;
    }
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    hostwin::kernel::Report(code, info->ExceptionRecord->ExceptionAddress);
    // A fault inside one of the runtime's own locks left it half changed and the lock held: no
    // handler of the program could go on safely (its exit handlers would wait on that lock),
    // so the report's answer to end the program ends it here, with the code.
    if (report_answer == EXCEPTION_EXECUTE_HANDLER && hostwin::core::LocksHeld() > 0)
        _exit(static_cast<int>(code));
    return report_answer;
}

VOID WINAPI RaiseException(DWORD code, DWORD flags, DWORD count, const ULONG_PTR *arguments) {
    hostwin::core::Init();
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.ExceptionFlags = flags & EXCEPTION_NONCONTINUABLE;
    // The return address stands for the place of the exception, so it points into the caller and
    // not into this function.
    record.ExceptionAddress = __builtin_return_address(0);
    if (arguments) {
        // Capped to the record's array, since count comes from the caller; a null arguments
        // pointer leaves the number at 0 whatever count says.
        record.NumberParameters = count < EXCEPTION_MAXIMUM_PARAMETERS
                                      ? count
                                      : static_cast<DWORD>(EXCEPTION_MAXIMUM_PARAMETERS);
        std::memcpy(record.ExceptionInformation, arguments,
                    record.NumberParameters * sizeof(ULONG_PTR));
    }
    // Left zeroed: no signal happened, so Opaque[0] holds no ucontext_t here, unlike in OnFault.
    CONTEXT processor{};
    EXCEPTION_POINTERS pointers{&record, &processor};
    const LONG answer = top_filter ? top_filter(&pointers) : EXCEPTION_CONTINUE_SEARCH;
    // This runs in ordinary program context, not in a signal handler, so exit handlers are allowed
    // to run.
    if (answer == EXCEPTION_EXECUTE_HANDLER)
        std::exit(static_cast<int>(code));
    if (answer == EXCEPTION_CONTINUE_EXECUTION) {
        if (!(flags & EXCEPTION_NONCONTINUABLE))
            return;
        // The filter asked to go on from an exception that forbids it, so the process ends under
        // this code instead of the one raised. The reported address stays the same.
        code = EXCEPTION_NONCONTINUABLE_EXCEPTION;
    }
    hostwin::kernel::Report(code, record.ExceptionAddress);
    std::exit(static_cast<int>(code));
}
