// FindWindowExA: a parent's direct children by class and title, in z-order after a given one,
// those another process put inside the parent included.
#include "scenario.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Classes and titles overlap on purpose: "Kid" fits two children and "one" fits two others, so
// each row shows which criterion decided. The children are found in the order they were created.
TEST(FindChild, FindsDirectChildrenByClassAndTitleAfterTheGivenOne) {
    EXPECT_SCENARIO([] {
        recorder::Register("Parent");
        recorder::Register("Kid");
        recorder::Register("Other");
        HWND parent = recorder::Create("Parent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND one = recorder::Create("Kid", "one", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent);
        HWND two = recorder::Create("Kid", "Two", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent);
        HWND other = recorder::Create("Other", "one", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent);
        // It shares the class "Kid" with two direct children, so only its depth can keep it out of
        // the results.
        HWND grandchild = recorder::Create("Kid", "deep", WS_CHILD, 0, 0, 5, 5, one);
        ASSERT_NE(grandchild, nullptr);
        // A null `after` starts at the first child, and a null class or title matches anything.
        // The search begins behind `after` itself: from `one` with the title "one", it passes
        // `two` and finds `other`. The row with "kid" and "two" shows that case is ignored in
        // both.
        const struct {
            HWND after;
            const char *cls, *title;
            HWND found;
        } cases[] = {
            {nullptr, "Kid", nullptr, one},     {one, "Kid", nullptr, two},
            {two, "Kid", nullptr, nullptr},     {nullptr, "kid", "two", two},
            {nullptr, nullptr, "one", one},     {one, nullptr, "one", other},
            {nullptr, nullptr, nullptr, one},   {nullptr, "Kid", "deep", nullptr},
            {other, nullptr, nullptr, nullptr},
        };
        for (const auto &c : cases) {
            // Cleared for each row, so that an error left by an earlier miss cannot satisfy the
            // check below.
            SetLastError(0);
            EXPECT_EQ(FindWindowExA(parent, c.after, c.cls, c.title), c.found)
                << (c.cls ? c.cls : "any class") << " / " << (c.title ? c.title : "any title");
            if (!c.found) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
            }
        }
        // With a null parent the search runs over the top-level windows, so the "Kid" windows,
        // which are all children, are not found.
        EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Parent", "parent"), parent);
        EXPECT_EQ(FindWindowExA(nullptr, nullptr, "Kid", nullptr), nullptr);
        // A parent that is no window is a different failure from a search without a match, and has
        // its own error code.
        EXPECT_EQ(FindWindowExA(reinterpret_cast<HWND>(0x7777), nullptr, nullptr, nullptr),
                  nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    });
}

// A class given by its atom finds what its name finds; an atom no class has finds nothing.
TEST(FindChild, AClassAtomFindsAsItsNameDoes) {
    EXPECT_SCENARIO([] {
        const ATOM parent_atom = recorder::Register("Parent");
        const ATOM kid_atom = recorder::Register("Kid");
        HWND parent = recorder::Create("Parent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND kid = recorder::Create("Kid", "one", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent);
        // Only two classes are registered here, and this value is neither of their atoms.
        const ATOM unknown = static_cast<ATOM>(kid_atom + 100);
        // MAKEINTATOM puts the atom in the pointer's low word, so the value must not be read as a
        // string.
        EXPECT_EQ(FindWindowA(MAKEINTATOM(parent_atom), "parent"), parent);
        // The title still has to match when the class is given by atom.
        EXPECT_EQ(FindWindowA(MAKEINTATOM(parent_atom), "other"), nullptr);
        EXPECT_EQ(FindWindowA(MAKEINTATOM(unknown), nullptr), nullptr);
        EXPECT_EQ(FindWindowExA(parent, nullptr, MAKEINTATOM(kid_atom), nullptr), kid);
        EXPECT_EQ(FindWindowExA(parent, nullptr, MAKEINTATOM(unknown), nullptr), nullptr);
    });
}

// A process puts a child into the test's window, as a preview goes into a control panel's.
TEST(FindChild, FindsAChildThatAnotherProcessPutInside) {
    // The two processes take turns over the pipes: the test sends its panel's handle, the child
    // process answers with the window it made inside, then waits for one more byte before it
    // exits. Each side's blocking read keeps the order.
    EXPECT_SCENARIO([] {
        int to_child[2], to_parent[2];
        ASSERT_EQ(pipe(to_child), 0);
        ASSERT_EQ(pipe(to_parent), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::uintptr_t value = 0;
            // The panel is created after the fork, so its handle can only come through the pipe.
            // Without a complete one there is nothing to create a window in.
            if (read(to_child[0], &value, sizeof value) != sizeof value)
                _exit(1);
            recorder::Register("Inside");
            HWND inside = recorder::Create("Inside", "Preview", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                           reinterpret_cast<HWND>(value));
            value = reinterpret_cast<std::uintptr_t>(inside);
            (void)!write(to_parent[1], &value, sizeof value);
            // Keeps this process, and with it the window, alive while the test searches. The
            // byte's value does not matter.
            char command;
            (void)!read(to_child[0], &command, 1);
            // Ends without DestroyWindow, so the window has to disappear because its process did.
            // _exit also skips the exit handlers inherited from the test process.
            _exit(0);
        }
        recorder::Register("Panel");
        HWND panel = recorder::Create("Panel", "panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        auto value = reinterpret_cast<std::uintptr_t>(panel);
        ASSERT_EQ(write(to_child[1], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        // Returns only once the other process has created its window, so the searches below cannot
        // run too early.
        ASSERT_EQ(read(to_parent[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
        HWND inside = reinterpret_cast<HWND>(value);
        ASSERT_NE(inside, nullptr);
        EXPECT_EQ(FindWindowExA(panel, nullptr, "Inside", nullptr), inside);
        EXPECT_EQ(FindWindowExA(panel, nullptr, nullptr, nullptr), inside);
        // It is the panel's only child, so nothing comes after it.
        EXPECT_EQ(FindWindowExA(panel, inside, nullptr, nullptr), nullptr);
        EXPECT_EQ(FindWindowA("Inside", nullptr), nullptr) << "a child is no top-level window";
        (void)!write(to_child[1], "q", 1);
        int status = 0;
        // The process must be gone before the last search, or the window could still rightly be
        // found.
        waitpid(pid, &status, 0);
        EXPECT_EQ(FindWindowExA(panel, nullptr, "Inside", nullptr), nullptr)
            << "the child outlived its process";
    });
}

} // namespace
