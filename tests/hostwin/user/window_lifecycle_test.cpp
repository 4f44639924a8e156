// Creation and destruction of windows: what reaches the procedure, in which order, and what
// the handles are worth afterwards.
#include "scenario.h"
#include "recorder.h"

#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

TEST(WindowLifecycle, CreationMessagesArriveBeforeCreateWindowReturns) {
    EXPECT_SCENARIO([] {
        recorder::Register("Plain");
        // These start at values the checks at the end reject, so a WM_CREATE that never came would
        // fail the test.
        bool visible_during_create = true;
        int create_params = 0;
        std::string title_during_create;
        recorder::React([&](HWND hwnd, UINT msg, WPARAM, LPARAM lp, LRESULT &) {
            if (msg == WM_CREATE) {
                const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lp);
                // lpCreateParams is the last argument of CreateWindowExA, here the address of
                // param. Reading through it is valid because the message arrives while that call
                // is still running.
                create_params = *static_cast<int *>(cs->lpCreateParams);
                EXPECT_EQ(cs->cx, 120);
                EXPECT_EQ(cs->cy, 80);
                EXPECT_STREQ(cs->lpszClass, "Plain");
                EXPECT_TRUE(IsWindow(hwnd));
                visible_during_create = IsWindowVisible(hwnd);
                char text[32] = {};
                GetWindowTextA(hwnd, text, sizeof text);
                title_during_create = text;
            }
            // The handler only watches; refusing or answering a creation message here would change
            // what is being checked.
            return false;
        });
        int param = 77;
        HWND hwnd = CreateWindowExA(0, "Plain", "Hello", WS_POPUP | WS_VISIBLE, 5, 6, 120, 80,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), &param);
        ASSERT_NE(hwnd, nullptr);
        const auto msgs = recorder::MessagesOf(hwnd);
        // Guards the indexing just below.
        ASSERT_GE(msgs.size(), 3u);
        EXPECT_EQ(msgs[0], static_cast<UINT>(WM_NCCREATE));
        EXPECT_EQ(msgs[1], static_cast<UINT>(WM_CREATE));
        EXPECT_NE(std::find(msgs.begin(), msgs.end(), static_cast<UINT>(WM_SHOWWINDOW)),
                  msgs.end());
        EXPECT_EQ(create_params, 77);
        // The title comes from DefWindowProcA's WM_NCCREATE; WS_VISIBLE only after creation.
        EXPECT_EQ(title_during_create, "Hello");
        EXPECT_FALSE(visible_during_create);
        EXPECT_TRUE(IsWindowVisible(hwnd));
        // A popup without a border has no frame, so the client area is as large as the window: 120
        // by 80.
        RECT client{}, window{};
        GetClientRect(hwnd, &client);
        GetWindowRect(hwnd, &window);
        EXPECT_EQ(client.right, 120);
        EXPECT_EQ(client.bottom, 80);
        EXPECT_EQ(window.left, 5);
        EXPECT_EQ(window.top, 6);
        const auto created = hostwin::testing::CallsNamed("CreateWindowExA");
        ASSERT_EQ(created.size(), 1u);
        // 0x90000000 is WS_POPUP, 0x80000000, with WS_VISIBLE, 0x10000000. The journal holds the
        // style as the caller passed it, before the window gets any style bits of its own.
        EXPECT_EQ(created[0].args, (std::vector<std::uint64_t>{0, 0x90000000u, 5, 6, 120, 80, 0}));
        EXPECT_EQ(created[0].result, reinterpret_cast<std::uintptr_t>(hwnd));
    });
}

struct Refusal {
    UINT message;
    LRESULT answer;
    // Whether WM_DESTROY is sent: only a window that got as far as WM_CREATE receives it.
    bool destroy_expected;
};

class CreationRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(CreationRefused, GivesNullAndTheWindowIsGone) {
    const Refusal refusal = GetParam();
    EXPECT_SCENARIO([refusal] {
        recorder::Register("Refuser");
        HWND seen = nullptr;
        recorder::React([&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT &result) {
            // CreateWindowExA will return null, so the procedure is the only place where the
            // handle can be learned.
            seen = hwnd;
            if (msg != refusal.message)
                return false;
            result = refusal.answer;
            return true;
        });
        HWND hwnd = recorder::Create("Refuser", "x", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
        EXPECT_EQ(hwnd, nullptr);
        ASSERT_NE(seen, nullptr);
        EXPECT_FALSE(IsWindow(seen));
        // The log keeps its entries after the window is gone, so the dead handle still finds them.
        const auto msgs = recorder::MessagesOf(seen);
        const bool destroyed =
            std::find(msgs.begin(), msgs.end(), static_cast<UINT>(WM_DESTROY)) != msgs.end();
        EXPECT_EQ(destroyed, refusal.destroy_expected);
        // Either refusal ends with WM_NCDESTROY as the last message, so a procedure can free its
        // data there whichever step failed.
        EXPECT_EQ(msgs.back(), static_cast<UINT>(WM_NCDESTROY));
        EXPECT_EQ(std::find(msgs.begin(), msgs.end(), static_cast<UINT>(WM_SHOWWINDOW)),
                  msgs.end());
        // The class still counts no window: it can go.
        EXPECT_TRUE(UnregisterClassA("Refuser", GetModuleHandleA(nullptr)));
    });
}

// The two messages refuse in different ways: FALSE from WM_NCCREATE, -1 from WM_CREATE.
INSTANTIATE_TEST_SUITE_P(Refusals, CreationRefused,
                         ::testing::Values(Refusal{WM_NCCREATE, FALSE, false},
                                           Refusal{WM_CREATE, -1, true}));

TEST(WindowLifecycle, DestroyGoesParentFirstAndFreesChildrenFirst) {
    EXPECT_SCENARIO([] {
        recorder::Register("Tree");
        HWND top = recorder::Create("Tree", "top", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND child = recorder::Create("Tree", "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
        HWND grandchild =
            recorder::Create("Tree", "grandchild", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child);
        HWND sibling = recorder::Create("Tree", "sibling", WS_CHILD, 60, 0, 20, 20, top);
        ASSERT_TRUE(top && child && grandchild && sibling);
        EXPECT_TRUE(IsChild(top, grandchild));
        EXPECT_FALSE(IsChild(grandchild, top));
        EXPECT_EQ(GetParent(grandchild), child);
        // Four windows of the class are alive, so it has to stay. The same call succeeds at the
        // end, once they are gone.
        EXPECT_FALSE(UnregisterClassA("Tree", GetModuleHandleA(nullptr)));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

        // Removes the creation messages, so the log holds only what closing the tree sends.
        recorder::Log().clear();
        // WM_CLOSE takes the default course: DestroyWindow.
        SendMessageA(top, WM_CLOSE, 0, 0);
        std::vector<std::pair<HWND, UINT>> order;
        for (const auto &e : recorder::Log())
            if (e.message == WM_DESTROY || e.message == WM_NCDESTROY)
                order.emplace_back(e.hwnd, e.message);
        // Children in z-order, and a new child goes below its older siblings.
        const std::vector<std::pair<HWND, UINT>> expected = {
            {top, WM_DESTROY},       {child, WM_DESTROY},        {grandchild, WM_DESTROY},
            {sibling, WM_DESTROY},   {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},
            {sibling, WM_NCDESTROY}, {top, WM_NCDESTROY}};
        // WM_DESTROY runs down the tree while the children still exist: top, child, grandchild,
        // sibling. WM_NCDESTROY then runs from the leaves up, so grandchild goes before child and
        // top is the last of all.
        EXPECT_EQ(order, expected);
        for (HWND h : {top, child, grandchild, sibling})
            EXPECT_FALSE(IsWindow(h));
        // The handle stays invalid after destruction, and using it again is an error that is
        // reported, not a crash.
        EXPECT_FALSE(DestroyWindow(top));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        EXPECT_TRUE(UnregisterClassA("Tree", GetModuleHandleA(nullptr)));
    });
}

TEST(WindowLifecycle, HandlesAreNeverReusedAndFitInThirtyTwoBits) {
    EXPECT_SCENARIO([] {
        recorder::Register("Again");
        // Each window is destroyed before the next is made, so a handle value that was given out
        // again would turn up in this list.
        std::vector<HWND> seen;
        for (int i = 0; i < 20; ++i) {
            HWND h = recorder::Create("Again", "x", WS_POPUP, 0, 0, 1, 1);
            ASSERT_NE(h, nullptr);
            EXPECT_LE(reinterpret_cast<std::uintptr_t>(h), 0xFFFFFFFFu);
            EXPECT_EQ(std::find(seen.begin(), seen.end(), h), seen.end());
            seen.push_back(h);
            DestroyWindow(h);
        }
    });
}

TEST(WindowLifecycle, BadArgumentsFailAsWindowsDoes) {
    EXPECT_SCENARIO([] {
        // Not null, but it names no window; the calls below have to look it up and find nothing.
        HWND bogus = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x12345678));
        EXPECT_EQ(RegisterClassA(nullptr), 0);
        WNDCLASSA unnamed{};
        EXPECT_EQ(RegisterClassA(&unnamed), 0);
        EXPECT_EQ(recorder::Create("NoSuchClass", "x", WS_POPUP, 0, 0, 1, 1), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
        recorder::Register("Real");
        // The class is already there as "Real", so this fails as a duplicate and leaves the first
        // registration in use for the calls that follow.
        EXPECT_EQ(recorder::Register("REAL"), 0); // names compare without case
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
        // A child without a parent and a child with a parent that does not exist are told apart by
        // their error codes.
        EXPECT_EQ(recorder::Create("Real", "x", WS_CHILD, 0, 0, 1, 1), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
        EXPECT_EQ(recorder::Create("Real", "x", WS_CHILD, 0, 0, 1, 1, bogus), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
        RECT r;
        EXPECT_FALSE(GetClientRect(bogus, &r));
        EXPECT_FALSE(GetClientRect(nullptr, nullptr));
        EXPECT_FALSE(IsWindow(nullptr));
        EXPECT_FALSE(IsWindow(bogus));
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(~std::uintptr_t{0})));
        EXPECT_EQ(SendMessageA(bogus, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessageA(bogus, WM_USER, 0, 0));
        EXPECT_EQ(SetTimer(bogus, 1, 10, nullptr), 0u);
        // The buffer is null and the size is not, so the call has to give up on the window before
        // it writes any text.
        EXPECT_EQ(GetWindowTextA(bogus, nullptr, 10), 0);
        EXPECT_EQ(GetWindowLongA(bogus, GWL_STYLE), 0);
        EXPECT_EQ(DefWindowProcA(bogus, WM_CLOSE, 0, 0), 0);
        EXPECT_EQ(DispatchMessageA(nullptr), 0);
        // An error is -1 and not 0, because 0 stands for WM_QUIT. A loop that tests only for
        // nonzero would therefore go on after an error, which is why loops compare with "> 0".
        EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
        // r only lends a non-null address. It is smaller than a MSG, so the call must turn down
        // the window before it fills anything in.
        EXPECT_EQ(GetMessageA(reinterpret_cast<LPMSG>(&r), bogus, 0, 0), -1);
        EXPECT_EQ(FillRect(nullptr, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
        EXPECT_EQ(GetStockObject(-1), nullptr);
        // Stock object numbers have a gap at 9, between NULL_PEN, 8, and OEM_FIXED_FONT, 10.
        EXPECT_EQ(GetStockObject(9), nullptr);
        EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_BRUSH)), nullptr);
        EXPECT_FALSE(DeleteObject(nullptr));
        // Deleting a stock object reports success but does nothing, so the handle can still be
        // fetched afterwards.
        EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stock objects stay
        EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    });
}

TEST(WindowLifecycle, TitleAndStoredValues) {
    EXPECT_SCENARIO([] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        // Eight extra bytes give room for two LONG values, at offsets 0 and 4.
        wc.cbWndExtra = 8;
        wc.lpszClassName = "Stored";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND hwnd = recorder::Create("Stored", "First", WS_POPUP, 0, 0, 10, 10);
        char text[64];
        EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 5);
        EXPECT_STREQ(text, "First");
        EXPECT_TRUE(SetWindowTextA(hwnd, "A longer title"));
        // The size counts the terminating zero, so 5 leaves room for the four characters "A lo".
        // The stored title is not cut: its length is still 14.
        EXPECT_EQ(GetWindowTextA(hwnd, text, 5), 4); // cut to the room, terminated
        EXPECT_STREQ(text, "A lo");
        EXPECT_EQ(GetWindowTextLengthA(hwnd), 14);
        EXPECT_EQ(GetClassNameA(hwnd, text, sizeof text), 6);
        EXPECT_STREQ(text, "Stored");
        // WS_CLIPSIBLINGS was not asked for; a window that is not a child gets it at creation.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)),
                  static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS));
        // SetWindowLongA returns the value it replaces, which is 0 because the extra bytes start
        // out zeroed.
        EXPECT_EQ(SetWindowLongA(hwnd, 4, 1234), 0);
        EXPECT_EQ(GetWindowLongA(hwnd, 4), 1234);
        // A LONG takes four bytes, so offset 4 uses bytes 4 to 7 and just fits, while offset 5
        // would need byte 8. The 0 could also be a stored value; only the error code tells them
        // apart.
        EXPECT_EQ(GetWindowLongA(hwnd, 5), 0); // past the extra bytes
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
        EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(DefWindowProcA));
        WNDCLASSA info{};
        // The class was registered as "Stored", so this lookup also depends on names being
        // compared without case.
        EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "stored", &info));
        EXPECT_EQ(info.cbWndExtra, 8);
    });
}

} // namespace
