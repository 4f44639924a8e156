// velmora's full-screen saver with the Linux provider loaded by the runtime: the dialog, the
// check through PAM (pam_matrix answers from the scenario's password file) and what is left of
// the typed password afterwards.
#include "password_fixture.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <link.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

using namespace password_test;

namespace {

const std::string kRight = "s3cret-Pw";
constexpr const char *kWrongText = "The password is not correct. The screen saver stays on.";
constexpr const char *kUncheckedText =
    "The password could not be checked. The screen saver stays on.";

std::string UserName() {
    const passwd *entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

// Inside a scenario: the real provider is found, and PAM's password file holds `lines` (none:
// there is no password file, and PAM cannot check anything).
void UseRealProvider(const std::string &lines) {
    SearchModulesIn("password_provider");
    const std::string passdb = HomeFile("passdb");
    if (!lines.empty())
        std::ofstream(passdb) << lines;
    setenv("PAM_MATRIX_PASSWD", passdb.c_str(), 1);
}

std::string RightPasswordFile() {
    return UserName() + ":" + kRight + ":velmora\n";
}

struct Scan {
    const std::string *text;
    bool found_module = false;
    std::size_t scanned = 0;
    int hits = 0;
};

// Searches the provider's writable memory (data and bss) for the text.
int ScanSegments(dl_phdr_info *info, std::size_t, void *data) {
    auto &scan = *static_cast<Scan *>(data);
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    if (!name.ends_with("/password.cpl.so"))
        return 0;
    scan.found_module = true;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W))
            continue;
        const auto *begin = reinterpret_cast<const char *>(info->dlpi_addr + segment.p_vaddr);
        const std::string_view bytes(begin, segment.p_memsz);
        scan.scanned += bytes.size();
        for (auto at = bytes.find(*scan.text); at != std::string_view::npos;
             at = bytes.find(*scan.text, at + 1))
            ++scan.hits;
    }
    return 1;
}

// Inside a scenario: how often the text lies in the provider's memory; -1 when it is not loaded
// or has no room for a password.
int InProviderMemory(const std::string &text) {
    Scan scan{&text};
    dl_iterate_phdr(ScanSegments, &scan);
    return scan.found_module && scan.scanned >= 256 ? scan.hits : -1;
}

// Inside a scenario: at `at` a key wakes the gate; the dialog gets `typed` and then Enter, or
// Escape when `cancel`.
void ScheduleAttempt(std::uint64_t at, const std::string &typed, bool cancel = false) {
    ht::ScheduleKey(at, 'A', true);
    ht::ScheduleKey(at + 20, 'A', false);
    ht::ScheduleTyping(at + 200, typed);
    const UINT end_key = cancel ? VK_ESCAPE : VK_RETURN;
    ht::ScheduleKey(at + 400, end_key, true);
    ht::ScheduleKey(at + 420, end_key, false);
}

// Inside a scenario, while the dialog shows: what it is.
void NoteDialog() {
    HWND dialog = ht::FindDialog();
    scenario::Note("dialog", dialog != nullptr);
    if (!dialog)
        return;
    HWND edit = GetDlgItem(dialog, 101);
    scenario::Note("password_style", edit && (GetWindowLongA(edit, GWL_STYLE) & ES_PASSWORD) != 0);
    scenario::Note("focus_on_edit", GetFocus() == edit);
    scenario::Note("typed_length", SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
    scenario::Note("ok", GetDlgItem(dialog, IDOK) != nullptr);
    scenario::Note("cancel", GetDlgItem(dialog, IDCANCEL) != nullptr);
}

void NoteMessageBoxes() {
    const auto &boxes = ht::MessageBoxes();
    scenario::Note("boxes", static_cast<long long>(boxes.size()));
    if (!boxes.empty()) {
        scenario::Note("box_text=" + boxes.back().text);
        scenario::Note("box_stop", (boxes.back().type & MB_ICONSTOP) == MB_ICONSTOP);
    }
}

TEST(LinuxProvider, TheRightPasswordClosesTheSaver) {
    auto outcome = scenario::Run([]() -> long long {
        PasswordsOn();
        UseRealProvider(RightPasswordFile());
        const std::uint64_t at = ht::Now() + 1000;
        ScheduleAttempt(at, kRight);
        ht::ScheduleCall(at + 300, NoteDialog);
        const long long result = RunTail("/s");
        scenario::Note("closed_after", static_cast<long long>(ht::Now() - at));
        scenario::Note("open", IsWindow(SaverWindow) != 0);
        NoteMessageBoxes();
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("dialog"), "1");
    EXPECT_EQ(outcome.Note("password_style"), "1");
    EXPECT_EQ(outcome.Note("focus_on_edit"), "1");
    EXPECT_EQ(outcome.Note("typed_length"), std::to_string(kRight.size()));
    EXPECT_EQ(outcome.Note("ok"), "1");
    EXPECT_EQ(outcome.Note("cancel"), "1");
    EXPECT_EQ(outcome.Note("open"), "0");
    EXPECT_LT(std::stoll(outcome.Note("closed_after")), 1000);
    EXPECT_EQ(outcome.Note("boxes"), "0");
}

// Every answer but PAM's yes keeps the saver; the next attempt with the right password, once
// PAM can check it, closes it.
TEST(LinuxProvider, ARefusalOrAFailedCheckKeepsTheSaver) {
    struct Case {
        const char *name;
        bool password_file; // without one, pam_matrix cannot answer
        std::string typed;
        bool cancel;
        const char *message;       // null: no message
        int account = PAM_SUCCESS; // the account check's answer on the first attempt
    };
    const Case cases[] = {
        {"wrong password", true, "s3cret-pw", false, kWrongText},
        {"empty password", true, "", false, kWrongText},
        {"longer password", true, kRight + "x", false, kWrongText},
        {"no password file", false, kRight, false, kUncheckedText},
        {"cancelled", true, kRight, true, nullptr},
        {"account expired", true, kRight, false, kUncheckedText, PAM_ACCT_EXPIRED},
        {"account locked", true, kRight, false, kUncheckedText, PAM_PERM_DENIED},
        {"account unknown", true, kRight, false, kUncheckedText, PAM_USER_UNKNOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            PasswordsOn();
            UseRealProvider(c.password_file ? RightPasswordFile() : "");
            setenv("PAM_ANSWER_ACCOUNT", std::to_string(c.account).c_str(), 1);
            // The refusal's message is answered as a user answers it, with its default button.
            if (c.message)
                ht::ScriptMessageBoxAnswer(IDOK);
            const std::uint64_t at = ht::Now() + 1000;
            ScheduleAttempt(at, c.typed, c.cancel);
            ht::ScheduleCall(at + 1500, [&] {
                scenario::Note("open_after_refusal", IsWindow(SaverWindow) != 0);
                scenario::Note("dialog_after_refusal", ht::FindDialog() != nullptr);
                if (!c.typed.empty())
                    scenario::Note("left_in_provider", InProviderMemory(c.typed));
                NoteMessageBoxes();
                // The provider's own resources came with it; the program's are still there.
                char ini[32] = {};
                LoadStringA(nullptr, IDS_INI_FILE_NAME, ini, sizeof ini);
                scenario::Note(std::string("program_string=") + ini);
                std::ofstream(HomeFile("passdb")) << RightPasswordFile();
                unsetenv("PAM_ANSWER_ACCOUNT");
            });
            ScheduleAttempt(at + 3000, kRight);
            const long long result = RunTail("/s");
            scenario::Note("closed_after", static_cast<long long>(ht::Now() - at));
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.Note("open_after_refusal"), "1");
        EXPECT_EQ(outcome.Note("dialog_after_refusal"), "0");
        EXPECT_EQ(outcome.Note("program_string"), "velmora.ini");
        if (!c.typed.empty()) {
            EXPECT_EQ(outcome.Note("left_in_provider"), "0");
        }
        if (c.message) {
            EXPECT_EQ(outcome.Note("boxes"), "1");
            EXPECT_EQ(outcome.Note("box_text"), c.message);
            EXPECT_EQ(outcome.Note("box_stop"), "1");
        } else {
            EXPECT_EQ(outcome.Note("boxes"), "0");
        }
        const long long closed_after = std::stoll(outcome.Note("closed_after"));
        EXPECT_GT(closed_after, 3000);
        EXPECT_LT(closed_after, 4000);
    }
}

// Past the right password: an account whose password has expired still unlocks, and so does
// one whose credentials cannot be refreshed; the refresh is asked for either way.
TEST(LinuxProvider, TheRightPasswordUnlocksPastTheAccountSteps) {
    struct Case {
        const char *name;
        int account;
        int setcred;
    };
    const Case cases[] = {
        {"password expired", PAM_NEW_AUTHTOK_REQD, PAM_SUCCESS},
        {"credentials not refreshed", PAM_SUCCESS, PAM_CRED_ERR},
        {"both", PAM_NEW_AUTHTOK_REQD, PAM_CRED_UNAVAIL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = scenario::Run([&]() -> long long {
            PasswordsOn();
            UseRealProvider(RightPasswordFile());
            setenv("PAM_ANSWER_ACCOUNT", std::to_string(c.account).c_str(), 1);
            setenv("PAM_ANSWER_SETCRED", std::to_string(c.setcred).c_str(), 1);
            setenv("PAM_ANSWER_LOG", HomeFile("pam.log").c_str(), 1);
            const std::uint64_t at = ht::Now() + 1000;
            ScheduleAttempt(at, kRight);
            const long long result = RunTail("/s");
            scenario::Note("closed_after", static_cast<long long>(ht::Now() - at));
            NoteMessageBoxes();
            std::ifstream log(HomeFile("pam.log"));
            std::string calls, line;
            while (std::getline(log, line))
                calls += line + ";";
            scenario::Note("pam_calls=" + calls);
            return result;
        });
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_LT(std::stoll(outcome.Note("closed_after")), 1000);
        EXPECT_EQ(outcome.Note("boxes"), "0");
        EXPECT_EQ(outcome.Note("pam_calls"), "setcred " + std::to_string(PAM_REFRESH_CRED) + ";");
    }
}

// The built program as a user runs it, the password typed on the keyboard: how long the saver
// stays shows which attempt closed it.
TEST(LinuxProvider, TheBuiltProgramClosesOnTheRightKeys) {
    struct Case {
        const char *input;
        int fewest_frames; // frames come every 500 ms while the saver is up
        int most_frames;
    };
    const std::string right = "1000 key a; 1200 key s; 1250 key e; 1300 key c; 1350 key r; "
                              "1400 key e; 1450 key t; 1600 key return";
    // The wrong password's message is dismissed with Enter before the second attempt.
    const std::string wrong_first = "1000 key a; 1200 key s; 1250 key e; 1300 key c; "
                                    "1600 key return; 3000 key return; 5000 key a; 5200 key s; "
                                    "5250 key e; 5300 key c; 5350 key r; 5400 key e; 5450 key t; "
                                    "5600 key return";
    const Case cases[] = {{right.c_str(), 3, 5}, {wrong_first.c_str(), 10, 13}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const std::string home = scenario::MakeTempDir();
        std::ofstream(home + "/passdb") << UserName() << ":secret:velmora\n";
        std::string errors;
        // A saver that never closes is ended by the time limit, and fails.
        const int status =
            scenario::RunProgram("/usr/bin/timeout", {"30", VELMORA_BINARY, "/s"},
                                 {{"HOSTWIN_HOME", home},
                                  {"HOSTWIN_DRIVER", "headless"},
                                  {"HOSTWIN_MODULE_PATH", ModuleFolder("password_provider")},
                                  {"HOSTWIN_REGISTRY_SET",
                                   "HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:1"},
                                  {"HOSTWIN_INPUT", c.input},
                                  {"HOSTWIN_FRAMES_DIR", home + "/frames"},
                                  {"PAM_MATRIX_PASSWD", home + "/passdb"}},
                                 &errors);
        EXPECT_EQ(status, 0) << errors;
        int frames = 0;
        for (const auto &entry : std::filesystem::directory_iterator(home + "/frames"))
            frames += entry.path().extension() == ".png";
        EXPECT_GE(frames, c.fewest_frames);
        EXPECT_LE(frames, c.most_frames);
    }
}

// The password change has no service on Linux: the a mode finds no MPR.DLL beside the provider
// and ends as it does wherever the library is missing.
TEST(LinuxProvider, TheChangeModeFindsNoPasswordService) {
    auto outcome = scenario::Run([]() -> long long {
        SearchModulesIn("password_provider");
        const long long result = RunTail("/a 0x1234");
        scenario::Note("modules", static_cast<long long>(ht::LoadedModules().size()));
        return result;
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.Note("modules"), "0");
}

} // namespace
