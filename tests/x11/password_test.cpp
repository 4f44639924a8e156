// velmora /s with passwords on and the Linux provider on an X display: the provider's dialog
// comes up above the saver and takes typing while the saver keeps the keyboard and the pointer;
// a wrong password is answered by a message box over the saver and keeps it, the right one ends
// it. PAM runs for real through its test wrapper, the service "velmora" answered by pam_matrix
// from the test's password file.
#include "x11_fixture.h"

#include <X11/keysym.h>

#include <pwd.h>
#include <unistd.h>

using namespace x11_test;

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr Point kPointerStart{200, 150};
const char *const kSaverClass = "WindowsScreenSaverClass";
const char *const kDialogClass = "#32770";
const char *const kTitle = "Screen Saver"; // of the saver and of the dialog
const std::string kRight = "s3cretpw";

std::string UserName() {
    const passwd *entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

// Alone on the server, or with a window manager that takes the dialog into a frame.
class PasswordOverSaver : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Ok()) << "no private X server";
        if (GetParam()) {
            manager_ = std::make_unique<WindowManager>(server_, wm_home_.Path());
            ASSERT_TRUE(manager_->WaitUntilManaging()) << "openbox did not start";
        }
        ASSERT_FALSE(UserName().empty());
        InstallPicture(home_, 50);
        home_.Write("passdb", UserName() + ":" + kRight + ":velmora\n");
    }

    Display *X() const {
        return server_.X();
    }

    std::unique_ptr<Process> StartSaver() {
        MovePointer(X(), kPointerStart.x, kPointerStart.y);
        return Start(server_, home_, VELMORA_BINARY, {"/s"}, "velmora",
                     {{"HOSTWIN_REGISTRY_SET",
                       "HKCU\\Control Panel\\Desktop\\ScreenSaveUsePassword=dword:1"},
                      {"HOSTWIN_MODULE_PATH", PROVIDER_DIR},
                      {"LD_PRELOAD", PAM_WRAPPER_LIBRARY},
                      {"PAM_WRAPPER", "1"},
                      {"PAM_WRAPPER_SERVICE_DIR", PAM_SERVICE_DIR},
                      {"PAM_MATRIX_PASSWD", home_.DriveC("passdb")}});
    }

    // The viewable dialog windows of the saver's process.
    std::vector<::Window> Dialogs(pid_t pid) const {
        std::vector<::Window> shown;
        for (::Window w : FindWindows(X(), kDialogClass, kTitle, pid))
            if (Describe(X(), w).viewable)
                shown.push_back(w);
        return shown;
    }

    bool HasKeyboard(::Window window) const {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(X(), &focus, &revert);
        return focus == window;
    }

    // Most of the window's area on the screen is not the saver's black: it is drawn there.
    bool DrawnOnScreen(::Window window) const {
        const Area area = Describe(X(), window).on_screen;
        if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 ||
            area.x + area.width > kWidth || area.y + area.height > kHeight)
            return false;
        const Capture capture = CaptureScreen(X(), area);
        std::size_t black = 0;
        for (std::uint32_t pixel : capture.pixels)
            black += pixel == 0;
        return !capture.pixels.empty() && black * 4 < capture.pixels.size();
    }

    void ExpectSaverHoldsTheGrabs(const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(TryGrabKeyboard(X()), AlreadyGrabbed);
        EXPECT_EQ(TryGrabPointer(X()), AlreadyGrabbed);
    }

    // Waits for the password dialog over the saver and checks it as the user meets it.
    ::Window ExpectDialog(const Process &saver, ::Window saver_window) {
        std::vector<::Window> shown;
        WaitUntil([&] { return (shown = Dialogs(saver.Pid())).size() == 1; });
        EXPECT_EQ(shown.size(), 1u) << "no password dialog: " << saver.Log();
        if (shown.size() != 1)
            return 0;
        const ::Window dialog = shown.front();
        EXPECT_TRUE(StackedAbove(X(), dialog, saver_window)) << "the dialog is under the saver";
        EXPECT_TRUE(WaitUntil([&] { return DrawnOnScreen(dialog); }))
            << "the dialog is not drawn on the screen";
        EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(dialog); }))
            << "the dialog does not have the keyboard";
        ExpectSaverHoldsTheGrabs("while the dialog shows");
        return dialog;
    }

    XServer server_{kWidth, kHeight};
    Home wm_home_;
    std::unique_ptr<WindowManager> manager_;
    Home home_;
};

TEST_P(PasswordOverSaver, AWrongPasswordKeepsTheSaverAndTheRightOneEndsIt) {
    auto saver = StartSaver();
    const ::Window saver_window = WaitForWindow(X(), kSaverClass, kTitle, saver->Pid());
    ASSERT_NE(saver_window, 0u) << saver->Log();
    ASSERT_TRUE(WaitUntil([&] { return FindPicture(CaptureScreen(X())).has_value(); }))
        << saver->Log();
    ExpectSaverHoldsTheGrabs("before the dialog");

    // A move wakes it the first time.
    MovePointer(X(), kPointerStart.x + 10, kPointerStart.y);
    const ::Window dialog = ExpectDialog(*saver, saver_window);
    ASSERT_NE(dialog, 0u);
    TypeText(X(), kRight.substr(0, kRight.size() - 1) + "x");
    PressKey(X(), XK_Return);

    // The refusal says so in a message box over the saver, which Enter answers.
    ::Window box = 0;
    EXPECT_TRUE(WaitUntil([&] {
        for (::Window w : Dialogs(saver->Pid()))
            if (w != dialog)
                box = w;
        return box != 0;
    })) << "no message box after the refusal: "
        << saver->Log();
    if (box) {
        EXPECT_TRUE(StackedAbove(X(), box, saver_window)) << "the message box is under the saver";
        EXPECT_TRUE(WaitUntil([&] { return DrawnOnScreen(box); }))
            << "the message box is not drawn on the screen";
        EXPECT_TRUE(WaitUntil([&] { return HasKeyboard(box); }))
            << "the message box does not have the keyboard";
        ExpectSaverHoldsTheGrabs("while the message box shows");
        PressKey(X(), XK_Return);
    }

    EXPECT_TRUE(WaitUntil([&] { return Dialogs(saver->Pid()).empty(); }))
        << "the dialog stays after the refusal";

    // The saver goes on, with the grabs, and walks its picture again.
    EXPECT_FALSE(saver->WaitExit(500)) << saver->Log();
    EXPECT_TRUE(WaitUntil([&] { return FindPicture(CaptureScreen(X())).has_value(); }));
    ExpectSaverHoldsTheGrabs("after the refusal");

    // A key wakes it the second time, and is not typed into the new dialog.
    PressKey(X(), XK_a);
    ASSERT_NE(ExpectDialog(*saver, saver_window), 0u);
    TypeText(X(), kRight);
    PressKey(X(), XK_Return);
    EXPECT_EQ(saver->WaitExit(), 0) << saver->Log();
    EXPECT_EQ(TryGrabKeyboard(X()), GrabSuccess);
    EXPECT_EQ(TryGrabPointer(X()), GrabSuccess);
}

INSTANTIATE_TEST_SUITE_P(Desktop, PasswordOverSaver, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "WindowManager" : "Alone"; });

} // namespace
