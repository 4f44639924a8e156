// The a mode: the platform's password service is loaded for one call and freed right after it.
#include "password_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace password_test;

namespace {

// Runs the /a mode against three module folders and checks what the password service was given and
// whether its module was released. The service writes its arguments to a log in the scenario's
// home folder; the log is read after the run and turned into notes. Folder and log path must both
// be set before RunTail, which loads, calls and frees the module.
HWND MakeOwner() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Owner";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Owner", "Display Properties", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(ChangePassword, AsksThePasswordServiceAndFreesItAfterTheCall) {
    struct Case {
        const char *folder;
        bool loads; // a module is loaded
        bool asked; // PwdChangePasswordA ran
    };
    // The three stages at which the job can stop: the service is found and called, a module loads
    // but has no such entry, or no module is found.
    const Case cases[] = {{"mpr", true, true}, {"empty", true, false}, {"nowhere", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        auto outcome = scenario::Run([&]() -> long long {
            SearchModulesIn(c.folder);
            setenv("TEST_MPR_LOG", HomeFile("mpr.log").c_str(), 1);
            HWND owner = MakeOwner();
            // Noted as text, so the handle the service logged can be compared outside the
            // scenario, where owner is out of reach.
            scenario::Note("owner=" + Value(owner));
            const long long result = RunTail("/a " + Value(owner));
            // Each logged pair becomes a note with the prefix got_, and with no log lines those
            // notes stay empty.
            for (const auto &line : ReadLog(HomeFile("mpr.log")))
                for (const auto &[key, value] : line)
                    scenario::Note("got_" + key + "=" + value);
            const auto modules = ht::LoadedModules();
            scenario::Note("modules", static_cast<int>(modules.size()));
            if (!modules.empty()) {
                // A freed module stays in the list with a count of 0, so the entry can still be
                // examined after the run.
                scenario::Note("references", modules[0].references);
                // Really gone from the process, not only from the runtime's books.
                scenario::Note("mapped",
                               dlopen(modules[0].path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr);
                // Exactly one FreeLibrary call is accepted, and it must name this module's handle;
                // a second release or one of another module fails.
                const auto frees = ht::CallsNamed("FreeLibrary");
                scenario::Note("freed_it",
                               frees.size() == 1 &&
                                   frees[0].args.at(0) ==
                                       reinterpret_cast<std::uintptr_t>(modules[0].handle));
            }
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        // The exit code is 0 in all three cases, so a missing service is not reported as an error.
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("modules"), c.loads ? "1" : "0");
        if (c.loads) {
            EXPECT_EQ(outcome.Note("references"), "0");
            EXPECT_EQ(outcome.Note("mapped"), "0");
            EXPECT_EQ(outcome.Note("freed_it"), "1");
        }
        if (c.asked) {
            EXPECT_EQ(outcome.Note("got_provider"), "SCRSAVE");
            EXPECT_EQ(outcome.Note("got_owner"), outcome.Note("owner"));
            EXPECT_EQ(outcome.Note("got_reserved1"), "0");
            EXPECT_EQ(outcome.Note("got_reserved2"), "0");
            EXPECT_EQ(outcome.Note("got_loaded"), "1") << "freed only after the call returned";
        } else {
            // Shows that the service was not reached, also in the "empty" case, where a module did
            // load.
            EXPECT_EQ(outcome.Note("got_provider"), "");
        }
    }
}

} // namespace
