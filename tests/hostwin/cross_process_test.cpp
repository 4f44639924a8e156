// Windows of one runtime home are visible across processes: a second saver process must find
// the first one's window, and handles must not collide.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A second process of the same home that owns one top-level window and obeys commands
// read from a pipe: 't' retitles the window, 'q' ends the process.
struct Owner {
    pid_t pid = -1;
    int commands = -1;
    HWND hwnd = nullptr;

    // Forks the owner and returns once its windows exist. A failed ASSERT leaves only this
    // function, with hwnd still null, so a caller can tell by testing hwnd.
    void Start() {
        int to_child[2], to_parent[2];
        ASSERT_EQ(pipe(to_child), 0);
        ASSERT_EQ(pipe(to_parent), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // With its own copy of the write end open, the child would never see the end of the
            // command pipe if the parent died.
            close(to_child[1]);
            close(to_parent[0]);
            recorder::Register("SaverClass");
            HWND mine = recorder::Create("SaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0,
                                         300, 200, nullptr, WS_EX_TOPMOST);
            // A second window of the owner takes the activation from the first.
            recorder::Register("OtherClass");
            recorder::Create("OtherClass", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
            const auto value = reinterpret_cast<std::uintptr_t>(mine);
            (void)!write(to_parent[1], &value, sizeof value);
            char command;
            // Ends on 'q' or when the pipe closes. Other commands are answered only after they
            // were carried out, so a reply means that the effect is in place.
            while (read(to_child[0], &command, 1) == 1) {
                if (command == 't')
                    SetWindowTextA(mine, "Renamed");
                if (command == 'q')
                    break;
                // The answer replaces the command and goes out as the reply: '1' only if the first
                // window has both activation and focus.
                if (command == 'a')
                    command = GetActiveWindow() == mine && GetFocus() == mine ? '1' : '0';
                (void)!write(to_parent[1], &command, 1);
            }
            // Leaves without returning into the test code copied by fork. The windows are not
            // destroyed by a call here; they go with the process.
            _exit(0);
        }
        // Once these copies are closed, a read of the replies fails instead of blocking if the
        // child dies.
        close(to_child[0]);
        close(to_parent[1]);
        commands = to_child[1];
        replies = to_parent[0];
        std::uintptr_t value = 0;
        // Blocks until the child has created both windows, so no sleep is needed before searching
        // for them.
        ASSERT_EQ(read(replies, &value, sizeof value), static_cast<ssize_t>(sizeof value));
        hwnd = reinterpret_cast<HWND>(value);
    }

    // Waits for the reply, which keeps the two processes in step. 'q' has no reply and gives 0.
    char Send(char command) {
        char echo = 0;
        if (write(commands, &command, 1) != 1)
            ADD_FAILURE() << "owner gone";
        if (command != 'q' && read(replies, &echo, 1) != 1)
            ADD_FAILURE() << "no answer";
        return echo;
    }

    // Reaps the process before returning, so checks made afterwards see an owner that is really
    // gone. hwnd keeps its old value for them.
    void Stop() {
        Send('q');
        int status;
        waitpid(pid, &status, 0);
    }

    int replies = -1;
};

TEST(CrossProcess, FindWindowIsWindowAndTitlesAcrossProcesses) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start();
        ASSERT_NE(owner.hwnd, nullptr);
        // Case does not matter, as FindWindowA compares.
        EXPECT_EQ(FindWindowA("saverclass", "SCREEN SAVER"), owner.hwnd);
        EXPECT_EQ(FindWindowA("SaverClass", nullptr), owner.hwnd);
        EXPECT_EQ(FindWindowA(nullptr, "Screen Saver"), owner.hwnd);
        EXPECT_EQ(FindWindowA("SaverClass", "Preview"), nullptr);
        EXPECT_TRUE(IsWindow(owner.hwnd));
        EXPECT_TRUE(IsWindowVisible(owner.hwnd));
        RECT r;
        ASSERT_TRUE(GetClientRect(owner.hwnd, &r));
        EXPECT_EQ(r.right, 300);
        EXPECT_EQ(r.bottom, 200);
        char text[32];
        EXPECT_EQ(GetClassNameA(owner.hwnd, text, sizeof text), 10);
        EXPECT_STREQ(text, "SaverClass");

        // A window of this process gets a handle of its own.
        recorder::Register("Local");
        // It has the owner's title on purpose: the search below must tell the two apart by class.
        HWND mine = recorder::Create("Local", "Screen Saver", WS_POPUP, 0, 0, 1, 1);
        EXPECT_NE(mine, owner.hwnd);
        EXPECT_EQ(FindWindowA("SaverClass", "Screen Saver"), owner.hwnd);

        owner.Send('t');
        EXPECT_EQ(FindWindowA("SaverClass", "Screen Saver"), nullptr);
        EXPECT_EQ(FindWindowA("SaverClass", "renamed"), owner.hwnd);
        EXPECT_EQ(GetWindowTextA(owner.hwnd, text, sizeof text), 7);
        EXPECT_STREQ(text, "Renamed");

        EXPECT_EQ(owner.Send('a'), '0');
        EXPECT_TRUE(SetForegroundWindow(owner.hwnd));
        EXPECT_EQ(GetForegroundWindow(), owner.hwnd);
        // Brought to the front from here, the window is active in its own process.
        EXPECT_EQ(owner.Send('a'), '1');
        // Has to come before the second SetForegroundWindow at the end, as exactly one call is
        // expected here.
        const auto calls = hostwin::testing::CallsNamed("SetForegroundWindow");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args[0], reinterpret_cast<std::uintptr_t>(owner.hwnd));
        EXPECT_EQ(calls[0].result, 1u);

        owner.Stop();
        EXPECT_FALSE(IsWindow(owner.hwnd));
        EXPECT_EQ(FindWindowA("SaverClass", nullptr), nullptr);
        EXPECT_EQ(GetForegroundWindow(), nullptr) << "its process is gone";
        EXPECT_FALSE(SetForegroundWindow(owner.hwnd));
    });
}

TEST(CrossProcess, ChildOfAnotherProcessWindowDiesWithIt) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start();
        recorder::Register("Preview");
        HWND preview = recorder::Create("Preview", "Preview", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                                        owner.hwnd);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(GetParent(preview), owner.hwnd);
        RECT r;
        GetWindowRect(preview, &r);
        // The rectangle is in screen coordinates; the parent lies at 0,0, so the right edge is 0 +
        // 300.
        EXPECT_EQ(r.right, 300);
        // Not a top-level window: a search by title does not find it.
        EXPECT_EQ(FindWindowA("Preview", "Preview"), nullptr);
        owner.Stop();
        // Installed after the owner has ended, so the 3 expected below needs a WM_DESTROY that
        // arrives while the loop runs.
        recorder::React([](HWND, UINT msg, WPARAM, LPARAM, LRESULT &) {
            if (msg == WM_DESTROY)
                PostQuitMessage(3);
            return false;
        });
        // Should the loop go idle without having quit, the process leaves with 2 rather than
        // waiting for ever.
        hostwin::testing::SetIdleHandler([] { _exit(2); });
        EXPECT_EQ(recorder::Loop(), 3u);
        EXPECT_FALSE(IsWindow(preview));
    });
}

TEST(CrossProcess, HandlesAreUniqueAcrossProcessesOfOneHome) {
    EXPECT_SCENARIO([] {
        constexpr int kProcesses = 4, kWindows = 25;
        int pipes[2];
        ASSERT_EQ(pipe(pipes), 0);
        for (int p = 0; p < kProcesses; ++p) {
            if (fork() == 0) {
                recorder::Register("Many");
                for (int i = 0; i < kWindows; ++i) {
                    HWND h = recorder::Create("Many", "m", WS_POPUP, 0, 0, 1, 1);
                    // A handle is far smaller than PIPE_BUF, so each write is atomic and values
                    // from the four processes do not mix.
                    const auto v = reinterpret_cast<std::uintptr_t>(h);
                    (void)!write(pipes[1], &v, sizeof v);
                }
                // Without this the child would go on with the outer loop and fork children of its
                // own.
                _exit(0);
            }
        }
        // The read below ends only when every write end is closed, the parent's included.
        close(pipes[1]);
        std::vector<std::uintptr_t> all;
        std::uintptr_t v;
        while (read(pipes[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
            all.push_back(v);
        while (wait(nullptr) > 0) {
        }
        ASSERT_EQ(all.size(), static_cast<std::size_t>(kProcesses * kWindows));
        // adjacent_find sees only neighbours, so equal handles must first be brought together.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
        // A single failed creation would pass the duplicate check, so null handles are counted
        // separately.
        EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
    });
}

} // namespace
