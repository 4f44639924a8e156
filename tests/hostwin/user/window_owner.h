// A second process of the test's runtime home that owns a window and obeys one-byte commands
// read from a pipe: the tests' way to see what another saver process would see and do.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

struct WindowOwnerProcess {
    pid_t pid = -1;
    int commands = -1;
    int replies = -1;
    HWND hwnd = nullptr; // the window `make` gave, as the child reported it

    // In the child, `make()` makes the window; then `obey(window, command)` answers each
    // command with a byte, or with none to end the child.
    template <typename Make, typename Obey> void Fork(Make make, Obey obey) {
        int to_child[2], to_parent[2];
        ASSERT_EQ(pipe(to_child), 0);
        ASSERT_EQ(pipe(to_parent), 0);
        // What the test buffered is written once, not again by the child.
        std::fflush(nullptr);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(to_child[1]);
            close(to_parent[0]);
            HWND mine = make();
            const auto value = reinterpret_cast<std::uintptr_t>(mine);
            (void)!write(to_parent[1], &value, sizeof value);
            char command;
            while (read(to_child[0], &command, 1) == 1) {
                const std::optional<char> reply = obey(mine, command);
                if (!reply)
                    break;
                (void)!write(to_parent[1], &*reply, 1);
            }
            _exit(0);
        }
        close(to_child[0]);
        close(to_parent[1]);
        commands = to_child[1];
        replies = to_parent[0];
        std::uintptr_t value = 0;
        ASSERT_EQ(read(replies, &value, sizeof value), static_cast<ssize_t>(sizeof value));
        hwnd = reinterpret_cast<HWND>(value);
    }
};
