// Windows of one runtime home are visible across processes: a second saver process must find
// the first one's window, and handles must not collide.
#include "scenario.h"
#include "recorder.h"
#include "window_owner.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the tests post across processes: both parameters use all 64 bits.
constexpr UINT kPosted = WM_APP + 1;
constexpr WPARAM kPostedW = static_cast<WPARAM>(0x8123456789ABCDEFull);
constexpr LPARAM kPostedL = static_cast<LPARAM>(-2);

// The messages posted to `mine` that the owner finds in its queue now: '0' + how many came as
// posted, 'x' when any came otherwise.
char TakePosted(HWND mine) {
    int good = 0, bad = 0;
    MSG m;
    while (PeekMessageA(&m, nullptr, kPosted, kPosted, PM_REMOVE))
        ++(m.hwnd == mine && m.wParam == kPostedW && m.lParam == kPostedL ? good : bad);
    return bad ? 'x' : static_cast<char>('0' + good);
}

// A second process of the same home that owns one top-level window and obeys commands
// read from a pipe: 't' retitles the window, 'p' takes the messages posted to it, 'q' ends the
// process.
struct Owner : WindowOwnerProcess {
    void Start() {
        Fork(
            [] {
                recorder::Register("SaverClass");
                HWND mine = recorder::Create("SaverClass", "Screen Saver", WS_POPUP | WS_VISIBLE, 0,
                                             0, 300, 200, nullptr, WS_EX_TOPMOST);
                // A second window of the owner takes the activation from the first.
                recorder::Register("OtherClass");
                recorder::Create("OtherClass", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
                return mine;
            },
            [](HWND mine, char command) -> std::optional<char> {
                if (command == 't')
                    SetWindowTextA(mine, "Renamed");
                if (command == 'q')
                    return std::nullopt;
                if (command == 'a')
                    command = GetActiveWindow() == mine && GetFocus() == mine ? '1' : '0';
                if (command == 'p')
                    command = TakePosted(mine);
                return command;
            });
    }

    char Send(char command) {
        char echo = 0;
        if (write(commands, &command, 1) != 1)
            ADD_FAILURE() << "owner gone";
        if (command != 'q' && read(replies, &echo, 1) != 1)
            ADD_FAILURE() << "no answer";
        return echo;
    }

    void Stop() {
        Send('q');
        int status;
        waitpid(pid, &status, 0);
    }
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

// On any driver, headless too: the message reaches the other process's queue with all its bits.
TEST(CrossProcess, PostedMessagesReachAnotherProcessesWindow) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start();
        EXPECT_EQ(owner.Send('p'), '0');
        EXPECT_TRUE(PostMessageA(owner.hwnd, kPosted, kPostedW, kPostedL));
        EXPECT_TRUE(PostMessageA(owner.hwnd, kPosted, kPostedW, kPostedL));
        EXPECT_EQ(owner.Send('p'), '2');
        // The channel's folder is for this user alone.
        struct stat st {};
        ASSERT_EQ(stat((std::string(std::getenv("HOSTWIN_HOME")) + "/post").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        owner.Stop();
        // Gone with its process: still a handle that was a window, and nothing crosses.
        EXPECT_FALSE(PostMessageA(owner.hwnd, kPosted, kPostedW, kPostedL));
    });
}

// Whatever else arrives on a process's socket is dropped: datagrams of the wrong size or form,
// and messages for windows that are not the process's own.
TEST(CrossProcess, ForgedPostsAreDropped) {
    EXPECT_SCENARIO([] {
        Owner owner;
        owner.Start();
        recorder::Register("Local");
        HWND mine = recorder::Create("Local", "Mine", WS_POPUP, 0, 0, 1, 1);
        // The owner's socket: the one of its pid in the home's folder.
        const std::string folder = std::string(std::getenv("HOSTWIN_HOME")) + "/post";
        std::string path;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(std::to_string(owner.pid) + "-"))
                path = entry.path().string();
        ASSERT_FALSE(path.empty());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        const auto send = [&](const void *bytes, std::size_t size) {
            EXPECT_EQ(
                sendto(fd, bytes, size, 0, reinterpret_cast<sockaddr *>(&address), sizeof address),
                static_cast<ssize_t>(size));
        };
        // The form a message travels in: "POST", version 1, handle, message, wparam, lparam.
        struct Wire {
            std::uint32_t magic, version, handle, message;
            std::uint64_t wparam, lparam;
        };
        const auto handle =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner.hwnd));
        const Wire good{0x54534F50, 1,        handle,
                        kPosted,    kPostedW, static_cast<std::uint64_t>(kPostedL)};
        unsigned char longer[sizeof(Wire) + 1] = {};
        std::memcpy(longer, &good, sizeof good);
        send(&good, sizeof good - 1);
        send(longer, sizeof longer);
        Wire other = good;
        other.magic = 0x4E495748;
        send(&other, sizeof other);
        other = good;
        other.version = 2;
        send(&other, sizeof other);
        other = good;
        other.handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(mine));
        send(&other, sizeof other);
        other.handle = 0;
        send(&other, sizeof other);
        close(fd);
        EXPECT_EQ(owner.Send('p'), '0');
        // The well-formed one, sent after them all, still crosses.
        EXPECT_TRUE(PostMessageA(owner.hwnd, kPosted, kPostedW, kPostedL));
        EXPECT_EQ(owner.Send('p'), '1');
        owner.Stop();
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
        EXPECT_EQ(r.right, 300);
        // Not a top-level window: a search by title does not find it.
        EXPECT_EQ(FindWindowA("Preview", "Preview"), nullptr);
        owner.Stop();
        recorder::React([](HWND, UINT msg, WPARAM, LPARAM, LRESULT &) {
            if (msg == WM_DESTROY)
                PostQuitMessage(3);
            return false;
        });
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
                    const auto v = reinterpret_cast<std::uintptr_t>(h);
                    (void)!write(pipes[1], &v, sizeof v);
                }
                _exit(0);
            }
        }
        close(pipes[1]);
        std::vector<std::uintptr_t> all;
        std::uintptr_t v;
        while (read(pipes[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
            all.push_back(v);
        while (wait(nullptr) > 0) {
        }
        ASSERT_EQ(all.size(), static_cast<std::size_t>(kProcesses * kWindows));
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
        EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
    });
}

} // namespace
