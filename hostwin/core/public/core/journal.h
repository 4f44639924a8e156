// The journal of platform calls that checks observe (hostwin::testing::Calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace hostwin::core {

// Every argument is recorded as a 64-bit integer: pointers and handles by value, signed
// integers sign-extended, as a debugger would print them.
template <class T> std::uint64_t Arg(T value) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
    else if constexpr (std::is_signed_v<T>)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    else
        return static_cast<std::uint64_t>(value);
}

// The journal is kept only where the process's driver asks for it (the headless driver, which
// tests run on): a saver left running for days on a display would grow it without end. The
// driver's bootstrap hands in the clock that stamps the entries.
using JournalClock = std::uint64_t (*)();
void KeepJournal(JournalClock clock);

void Journal(const char *name, std::initializer_list<std::uint64_t> args, std::uint64_t result);

// For calls that run other journaled calls before their own result is known: the entry takes
// its place in the order when the call begins.
std::size_t JournalOpen(const char *name, std::initializer_list<std::uint64_t> args);
void JournalClose(std::size_t entry, const char *name, std::uint64_t result);

} // namespace hostwin::core
