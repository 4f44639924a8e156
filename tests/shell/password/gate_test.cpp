// The password gate of the full-screen saver, with a real provider module loaded by the runtime.
#include "password_fixture.h"

#include <gtest/gtest.h>

#include <optional>

using namespace password_test;

namespace {

void CloseNow(const char *note) {
    scenario::Note(note, SendMessageA(SaverWindow, WM_CLOSE, 0, 0));
}

void NoteOpen(const char *note) {
    scenario::Note(note, IsWindow(SaverWindow) != 0);
}

// A request `delay` ms after the end of a refused check: asked again, or refused at once. The
// interval counts from the provider's answer, also when the provider took its time.
TEST(PasswordGate, ARefusalHoldsOffTheNextCheckFor200Milliseconds) {
    struct Case {
        std::uint64_t delay;
        std::uint64_t answer_after; // how long the provider ran its own loop
        bool asks;
    };
    const Case cases[] = {{1, 0, false},    {199, 0, false},   {200, 0, true},  {201, 0, true},
                          {30000, 0, true}, {199, 300, false}, {200, 300, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " after an answer taking " +
                     std::to_string(c.answer_after));
        auto outcome = scenario::Run([&]() -> long long {
            PasswordsOn();
            UseProvider(c.answer_after ? "0@" + std::to_string(c.answer_after) + ",1" : "0,1");
            const std::uint64_t first = ht::Now() + 100;
            ht::ScheduleCall(first, [] {
                CloseNow("first");
                NoteOpen("open_after_first");
            });
            const std::uint64_t answered = first + c.answer_after;
            ht::ScheduleCall(answered + c.delay, [] {
                CloseNow("second");
                scenario::Note("calls", ProviderCallCount());
                NoteOpen("open_after_second");
            });
            ht::ScheduleCall(answered + c.delay + 1000, [] { CloseNow("last"); });
            const long long result = RunTail("/s");
            scenario::Note("answered_late",
                           std::stoll(ProviderCalls().at(0).at("exit")) -
                               static_cast<long long>(static_cast<DWORD>(answered)));
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("answered_late"), "0");
        EXPECT_EQ(outcome.Note("first"), "0");
        EXPECT_EQ(outcome.Note("open_after_first"), "1");
        EXPECT_EQ(outcome.Note("calls"), c.asks ? "2" : "1");
        EXPECT_EQ(outcome.Note("open_after_second"), c.asks ? "0" : "1");
    }
}

// The interval is measured with the 32-bit tick count, which wraps.
TEST(PasswordGate, TheIntervalHoldsAcrossTheTickCountWrap) {
    constexpr std::uint64_t kWrap = 1ull << 32;
    struct Case {
        std::uint64_t check_at; // virtual time of the refused check
        std::uint64_t delay;
        bool asks;
    };
    const Case cases[] = {
        {kWrap - 256, 272, true},  // the check 256 ms before the wrap, the request 16 ms after
        {kWrap - 100, 199, false}, // 99 ms after the wrap: 199 ms in all
        {kWrap - 100, 200, true},
        // A check that ended on the last tick before the wrap reads as no check at all.
        {kWrap - 1, 1, true},
        {2 * kWrap - 150, 150, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("check at " + std::to_string(c.check_at) + " + " + std::to_string(c.delay));
        auto outcome = scenario::Run([&]() -> long long {
            PasswordsOn();
            UseProvider("0,1");
            ht::SetNow(c.check_at - 1000);
            ht::ScheduleCall(c.check_at, [] {
                scenario::Note("tick", GetTickCount());
                CloseNow("first");
            });
            ht::ScheduleCall(c.check_at + c.delay, [] {
                scenario::Note("tick_after", GetTickCount());
                CloseNow("second");
                scenario::Note("calls", ProviderCallCount());
            });
            ht::ScheduleCall(c.check_at + c.delay + 1000, [] { CloseNow("last"); });
            return RunTail("/s");
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.Note("tick"), std::to_string(static_cast<DWORD>(c.check_at)));
        EXPECT_EQ(outcome.Note("tick_after"),
                  std::to_string(static_cast<DWORD>(c.check_at + c.delay)));
        EXPECT_EQ(outcome.Note("calls"), c.asks ? "2" : "1");
    }
}

// Whether the gate is on depends on the value and on a provider that loads with its entry.
TEST(PasswordGate, OnlyAValueOnAndAProviderWithItsEntryTurnTheGateOn) {
    struct Case {
        const char *name;
        bool key;
        std::optional<DWORD> value;
        const char *folder;
        int loads;   // LoadLibraryA calls
        int modules; // shared objects actually loaded
        bool gate;   // the first close request asks the provider
    };
    const Case cases[] = {
        {"value 1, provider present", true, 1, "password", 1, 1, true},
        {"value 0x100, provider present", true, 0x100, "password", 1, 1, true},
        {"value 1, no provider", true, 1, "nowhere", 1, 0, false},
        {"value 1, provider without its entry", true, 1, "empty", 1, 1, false},
        {"value 1, provider that cannot be loaded", true, 1, "unresolved", 1, 0, false},
        {"value 0", true, 0, "password", 0, 0, false},
        {"no value", true, std::nullopt, "password", 0, 0, false},
        {"no key", false, std::nullopt, "password", 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            UseProvider("1");
            if (c.value)
                PasswordsOn(*c.value);
            else if (c.key)
                ht::SetRegistryValue(kDesktop, "ScreenSaveActive", REG_SZ, {'1', 0});
            SearchModulesIn(c.folder);
            After(100, [] {
                scenario::Note("loads_before_close",
                               static_cast<int>(ht::CallsNamed("LoadLibraryA").size()));
                CloseNow("close");
                NoteOpen("open_after_close");
            });
            After(1000, [] { CloseNow("last"); });
            const long long result = RunTail("/s");
            scenario::Note("calls", ProviderCallCount());
            scenario::Note("spi", saver_test::CountCalls("SystemParametersInfoA"));
            scenario::Note("loads", saver_test::CountCalls("LoadLibraryA"));
            const auto modules = ht::LoadedModules();
            scenario::Note("modules", static_cast<int>(modules.size()));
            scenario::Note("still_loaded", !modules.empty() && modules.back().references != 0);
            scenario::Note("open_keys", ht::OpenRegistryKeys());
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("loads_before_close"), std::to_string(c.loads));
        EXPECT_EQ(outcome.Note("loads"), std::to_string(c.loads));
        EXPECT_EQ(outcome.Note("modules"), std::to_string(c.modules));
        EXPECT_EQ(outcome.Note("still_loaded"), "0");
        EXPECT_EQ(outcome.Note("open_after_close"), "0") << "the provider agreed or is absent";
        EXPECT_EQ(outcome.Note("calls"), c.gate ? "1" : "0");
        // The system hears of a running saver exactly while a provider is in place.
        EXPECT_EQ(outcome.Note("spi"), c.gate ? "2" : "0");
        EXPECT_EQ(outcome.Note("open_keys"), "0");
    }
}

// The value's type is not looked at: up to four bytes, read as a little-endian number, the rest
// of the number 0. Longer values fail to be read and leave the gate off.
TEST(PasswordGate, AnyValueOfAtMostFourNonZeroBytesTurnsItOn) {
    struct Case {
        const char *name;
        DWORD type;
        std::vector<BYTE> data;
        bool on;
    };
    const Case cases[] = {
        {"one byte 1", REG_BINARY, {1}, true},
        {"one byte 0", REG_BINARY, {0}, false},
        {"two bytes, high one set", REG_BINARY, {0, 1}, true},
        {"three bytes 0", REG_BINARY, {0, 0, 0}, false},
        {"no bytes", REG_BINARY, {}, false},
        {"dword, top byte set", REG_DWORD, {0, 0, 0, 0x80}, true},
        {"dword 0", REG_DWORD, {0, 0, 0, 0}, false},
        {"five bytes", REG_BINARY, {1, 0, 0, 0, 0}, false},
        {"string \"1\"", REG_SZ, {'1', 0}, true},
        {"string \"0\" is the byte 0x30", REG_SZ, {'0', 0}, true},
        {"empty string", REG_SZ, {0}, false},
        {"string of four characters", REG_SZ, {'1', '2', '3', '4', 0}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            UseProvider("1");
            ht::SetRegistryValue(kDesktop, kUsePassword, c.type, c.data);
            After(100, [] { CloseNow("close"); });
            const long long result = RunTail("/s");
            scenario::Note("on", SaverRunningSetTo(1));
            scenario::Note("calls", ProviderCallCount());
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.Note("on"), c.on ? "1" : "0");
        EXPECT_EQ(outcome.Note("calls"), c.on ? "1" : "0");
    }
}

// While the provider runs its own loop, a close request is refused at once and the provider's
// own answer decides.
TEST(PasswordGate, ACloseRequestDuringTheCheckIsRefused) {
    struct Case {
        bool posted; // posted and dispatched by the provider's loop, else sent
        int verdict;
    };
    const Case cases[] = {{false, 1}, {false, 0}, {true, 1}, {true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.posted ? "posted" : "sent") + ", verdict " +
                     std::to_string(c.verdict));
        auto outcome = scenario::Run([&]() -> long long {
            PasswordsOn();
            UseProvider(std::to_string(c.verdict) + "@500,1");
            After(100, [] {
                CloseNow("check");
                NoteOpen("open_after_check");
                scenario::Note("checking_after", CheckingFlag);
            });
            After(300, [&c] {
                scenario::Note("checking", CheckingFlag);
                if (c.posted)
                    PostMessageA(SaverWindow, WM_CLOSE, 0, 0);
                else
                    CloseNow("during");
            });
            After(400, [] {
                NoteOpen("open_during");
                scenario::Note("destroying_close", saver_test::DefaultSaw(WM_CLOSE, 0));
            });
            After(2000, [] { CloseNow("last"); });
            const long long result = RunTail("/s");
            scenario::Note("calls", ProviderCallCount());
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("checking"), "1");
        if (!c.posted) {
            EXPECT_EQ(outcome.Note("during"), "0");
        }
        EXPECT_EQ(outcome.Note("open_during"), "1");
        EXPECT_EQ(outcome.Note("destroying_close"), "0");
        EXPECT_EQ(outcome.Note("checking_after"), "0");
        EXPECT_EQ(outcome.Note("open_after_check"), c.verdict ? "0" : "1");
        EXPECT_EQ(outcome.Note("calls"), c.verdict ? "1" : "2");
    }
}

// Keys, clicks and movement that reach the saver while the provider is asked post no close
// request; the same input after the check does.
TEST(PasswordGate, InputDuringTheCheckPostsNoCloseRequest) {
    auto outcome = scenario::Run([]() -> long long {
        PasswordsOn();
        UseProvider("0@500,1");
        POINT start;
        GetCursorPos(&start);
        After(100, [] { CloseNow("check"); });
        ht::ScheduleKey(ht::Now() + 150, 'Q', true);
        ht::ScheduleKey(ht::Now() + 160, 'Q', false);
        ht::ScheduleMouseMove(ht::Now() + 200, start.x + 50, start.y + 50);
        ht::ScheduleButton(ht::Now() + 250, ht::Button::Left, true);
        ht::ScheduleButton(ht::Now() + 260, ht::Button::Left, false);
        After(300, [] {
            SendMessageA(SaverWindow, WM_RBUTTONDOWN, 0, 0);
            SendMessageA(SaverWindow, WM_SYSKEYDOWN, 'X', 0);
            scenario::Note("close_posted_during", saver_test::ClosePosted(SaverWindow));
        });
        After(1000, [] { NoteOpen("open_after_check"); });
        ht::ScheduleKey(ht::Now() + 1100, 'Q', true);
        const long long result = RunTail("/s");
        scenario::Note("calls", ProviderCallCount());
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("close_posted_during"), "0");
    EXPECT_EQ(outcome.Note("open_after_check"), "1");
    EXPECT_EQ(outcome.Note("calls"), "2") << "the key after the check asked again";
}

// The provider is asked with the saver window; after a refusal the pointer it showed is hidden.
TEST(PasswordGate, TheProviderIsAskedWithTheSaverWindowAndARefusalHidesThePointer) {
    auto outcome = scenario::Run([]() -> long long {
        PasswordsOn();
        UseProvider("0,1");
        After(100, [] {
            scenario::Note("saver=" + Value(SaverWindow));
            CloseNow("check");
            scenario::Note("cursor_hidden", ht::CurrentCursor() == nullptr);
            const auto sets = ht::CallsNamed("SetCursor");
            scenario::Note("last_set_cursor", sets.empty() ? 1 : sets.back().args.at(0));
        });
        After(1000, [] { CloseNow("last"); });
        const long long result = RunTail("/s");
        const auto calls = ProviderCalls();
        for (const auto &call : calls)
            scenario::Note("asked_with=" + call.at("window"));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.Note("cursor_hidden"), "1");
    EXPECT_EQ(outcome.Note("last_set_cursor"), "0");
    EXPECT_EQ(outcome.Note("asked_with"), outcome.Note("saver"));
}

// Before asking, the gate takes at most two pending timer messages of the window out of the
// queue.
TEST(PasswordGate, TwoPendingTimerMessagesAreDroppedBeforeAsking) {
    struct Case {
        int timers;
        bool still_pending;
    };
    const Case cases[] = {{1, false}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.timers) + " timers due");
        auto outcome = scenario::Run([&]() -> long long {
            PasswordsOn();
            UseProvider("1");
            After(100, [&c] {
                for (int i = 0; i < c.timers; ++i)
                    SetTimer(SaverWindow, 50 + i, 10, nullptr);
            });
            // Due together with every timer, and run before the queue hands them out.
            After(130, [] { CloseNow("check"); });
            const long long result = RunTail("/s");
            const auto calls = ProviderCalls();
            if (!calls.empty())
                scenario::Note("pending=" + calls[0].at("pending_timer"));
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.Note("pending"), c.still_pending ? "1" : "0");
    }
}

// The system is told a saver runs from the moment the provider is in place until it is freed
// after the message loop, once each.
TEST(PasswordGate, TheSaverCountsAsRunningForTheProvidersLife) {
    auto outcome = scenario::Run([]() -> long long {
        PasswordsOn();
        UseProvider("1");
        After(100, [] { CloseNow("close"); });
        const long long result = RunTail("/s");
        std::uint64_t provider = 0;
        int order = 0;
        for (const auto &call : ht::Calls()) {
            std::string what = call.name;
            if (call.name == "LoadLibraryA") {
                provider = call.result;
            } else if (call.name == "FreeLibrary") {
                if (call.args.at(0) != provider)
                    continue;
                what += "(" + std::to_string(call.args.at(1)) + ")";
            } else if (call.name == "SystemParametersInfoA") {
                what += "(" + std::to_string(call.args.at(0)) + "," +
                        std::to_string(call.args.at(1)) + ")";
            } else if (call.name != "CreateWindowExA") {
                continue;
            }
            scenario::Note("step" + std::to_string(order++) + "=" + what);
        }
        scenario::Note("steps", order);
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("steps"), "5");
    EXPECT_EQ(outcome.Note("step0"), "LoadLibraryA");
    EXPECT_EQ(outcome.Note("step1"), "SystemParametersInfoA(97,1)");
    EXPECT_EQ(outcome.Note("step2"), "CreateWindowExA");
    EXPECT_EQ(outcome.Note("step3"), "FreeLibrary(0)");
    EXPECT_EQ(outcome.Note("step4"), "SystemParametersInfoA(97,0)");
}

TEST(PasswordGate, ThePreviewNeverLoadsTheProvider) {
    auto outcome = scenario::Run([]() -> long long {
        PasswordsOn();
        UseProvider("1");
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Panel";
        RegisterClassA(&wc);
        static HWND panel =
            CreateWindowExA(0, "Panel", "Display Properties", WS_POPUP | WS_VISIBLE, 0, 0, 152, 112,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        After(100, [] { PostMessageA(SaverWindow, WM_CLOSE, 0, 0); });
        const long long result = RunTail("/p " + Value(panel));
        scenario::Note("loads", saver_test::CountCalls("LoadLibraryA"));
        scenario::Note("spi", saver_test::CountCalls("SystemParametersInfoA"));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("loads"), "0");
    EXPECT_EQ(outcome.Note("spi"), "0");
}

// A fault inside the provider ends the job through the program's guard, which tells the system
// that no saver runs any more.
TEST(PasswordGate, AFaultInsideTheProviderReachesTheGuard) {
    auto outcome = scenario::Run([]() -> long long {
        PasswordsOn();
        UseProvider("fault");
        After(100, [] { CloseNow("close"); });
        const long long result = RunTail("/s");
        std::string told;
        for (const auto &call : ht::CallsNamed("SystemParametersInfoA"))
            told += std::to_string(call.args.at(1));
        scenario::Note("told=" + told);
        scenario::Note("faulted", static_cast<int>(ProviderCalls().at(0).count("fault")));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(static_cast<DWORD>(outcome.result), EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(outcome.Note("told"), "10");
    EXPECT_EQ(outcome.Note("faulted"), "1");
}

} // namespace
