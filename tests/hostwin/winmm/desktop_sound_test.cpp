// velmora on the Linux desktop, heard: the built program on a private Xvfb through the X11
// driver, its sound going out through SDL's disk driver into a file. The settings dialog's Play
// button and the saver's chime every 30 s must put out exactly the wave's samples; closing the
// saver stops its chime; without a device the program runs silent and works as ever.
#include "device_output.h"
#include "wave_images.h"

#include "private_x_server.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace wave_test;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const SampleFormat kChimeFormat{"Stereo16Bit22050Hz", 2, 22050, 16};

class DesktopSound : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.Ok()) << "Xvfb did not start";
        home_ = scenario::MakeTempDir();
        device_file_ = home_ + "/device.raw";
    }

    void TearDown() override {
        if (program_ > 0) {
            kill(program_, SIGKILL);
            waitpid(program_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // The chime the settings name, and the settings themselves.
    Bytes InstallChime(std::uint64_t ms) {
        const Bytes wave = Wave(kChimeFormat, ms, 9);
        std::filesystem::create_directories(home_ + "/drive_c/windows");
        std::ofstream(home_ + "/drive_c/chime.wav", std::ios::binary)
            .write(reinterpret_cast<const char *>(wave.data()),
                   static_cast<std::streamsize>(wave.size()));
        std::ofstream(home_ + "/drive_c/windows/velmora.ini", std::ios::binary)
            << "[Velmora Screen Saver]\r\nSpeed=500\r\nSound=1\r\nWavFile=C:\\chime.wav\r\n"
               "BitFile=C:\\none.bmp\r\n";
        return wave;
    }

    void Start(const std::string &mode, const char *audio_driver = "disk") {
        program_ = fork();
        if (program_ == 0) {
            setenv("HOSTWIN_HOME", home_.c_str(), 1);
            setenv("HOSTWIN_DRIVER", "x11", 1);
            setenv("DISPLAY", xvfb_.Name().c_str(), 1);
            setenv("SDL_AUDIODRIVER", audio_driver, 1);
            setenv("SDL_DISKAUDIOFILE", device_file_.c_str(), 1);
            // SDL and ALSA speak on stderr of their own accord; the checks here are elsewhere.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl(VELMORA_BINARY, VELMORA_BINARY, mode.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }

    // Waits until the program shows a window on the server and takes the keyboard: the
    // dialog's window has the focus, or the saver holds the keyboard's grab.
    bool ReadyForKeys(milliseconds limit) {
        ::Display *display = XOpenDisplay(xvfb_.Name().c_str());
        if (!display)
            return false;
        bool ready = false;
        for (const auto end = Clock::now() + limit; !ready && Clock::now() < end;) {
            ready = ShownWithTheKeyboard(display);
            if (!ready)
                std::this_thread::sleep_for(milliseconds(50));
        }
        XCloseDisplay(display);
        return ready;
    }

    static bool ShownWithTheKeyboard(::Display *display) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return false;
        bool shown = false, focused = false;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                shown = true;
                focused = focused || children[i] == focus;
            }
        }
        XFree(children);
        return shown && (focused || KeyboardGrabbed(display));
    }

    static bool KeyboardGrabbed(::Display *display) {
        const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                         GrabModeAsync, CurrentTime);
        if (result == GrabSuccess)
            XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
        return result == AlreadyGrabbed;
    }

    // Real key presses, as a user makes them.
    void Press(const std::vector<const char *> &keys) {
        ::Display *display = XOpenDisplay(xvfb_.Name().c_str());
        ASSERT_NE(display, nullptr);
        for (const char *key : keys) {
            const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
            XTestFakeKeyEvent(display, code, True, 0);
            XTestFakeKeyEvent(display, code, False, 0);
            XSync(display, False);
            std::this_thread::sleep_for(milliseconds(50));
        }
        XCloseDisplay(display);
    }

    // The program's exit status, or nothing when it has not ended within `limit`.
    std::optional<int> Ended(milliseconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end;) {
            int status = 0;
            if (waitpid(program_, &status, WNOHANG) == program_) {
                program_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return std::nullopt;
    }

    const private_x::Server xvfb_{800, 600};
    std::string home_;
    std::string device_file_;
    pid_t program_ = -1;
};

// From the dialog's first control, the edit box of the interval, Tab goes through OK, Cancel,
// Wave File, Bitmap File and the two name boxes to Play.
const std::vector<const char *> kToPlayAndPress{"Tab", "Tab", "Tab", "Tab",
                                                "Tab", "Tab", "Tab", "space"};

TEST_F(DesktopSound, ThePlayButtonPutsOutExactlyTheWave) {
    const Bytes wave = InstallChime(400);
    Start("/c");
    ASSERT_TRUE(ReadyForKeys(milliseconds(10000))) << "no dialog";
    Press(kToPlayAndPress);
    // The play is synchronous: Esc is read once it has returned, and closes the dialog.
    Press({"Escape"});
    EXPECT_EQ(Ended(milliseconds(10000)), std::optional<int>(0));
    const Heard heard = Split(TakeOutput(device_file_), SamplesOf(wave), kChimeFormat.Silence());
    EXPECT_EQ(heard.first, SamplesOf(wave).size());
    EXPECT_TRUE(heard.then_silent);
}

TEST_F(DesktopSound, WithoutADeviceThePlayButtonIsSilentAndTheDialogWorksOn) {
    InstallChime(400);
    Start("/c", "dummy-nonexistent");
    ASSERT_TRUE(ReadyForKeys(milliseconds(10000))) << "no dialog";
    Press(kToPlayAndPress);
    Press({"Escape"});
    EXPECT_EQ(Ended(milliseconds(10000)), std::optional<int>(0));
    EXPECT_FALSE(std::filesystem::exists(device_file_));
}

struct ChimeCase {
    const char *what;
    std::uint64_t chime_ms;
    std::uint64_t close_at_ms; // after the saver's window is up
    bool whole;                // the chime ends before the saver closes
};

void PrintTo(const ChimeCase &c, std::ostream *os) {
    *os << c.what;
}

class SaverChime : public DesktopSound, public ::testing::WithParamInterface<ChimeCase> {};

TEST_P(SaverChime, SoundsAfterThirtySecondsUntilTheSaverCloses) {
    const ChimeCase c = GetParam();
    const Bytes wave = InstallChime(c.chime_ms);
    Start("/s");
    ASSERT_TRUE(ReadyForKeys(milliseconds(10000))) << "no saver window";
    std::this_thread::sleep_for(milliseconds(c.close_at_ms));
    Press({"space"});
    EXPECT_EQ(Ended(milliseconds(10000)), std::optional<int>(0));
    const Heard heard = Split(TakeOutput(device_file_), SamplesOf(wave), kChimeFormat.Silence());
    if (c.whole) {
        EXPECT_EQ(heard.first, SamplesOf(wave).size());
    } else {
        // Closing stops the chime part way: the rest of it never goes out.
        EXPECT_GT(heard.first, 0u);
        EXPECT_LT(heard.first, SamplesOf(wave).size());
    }
    EXPECT_TRUE(heard.then_silent);
}

INSTANTIATE_TEST_SUITE_P(Desktop, SaverChime,
                         ::testing::Values(ChimeCase{"PlaysWhole", 500, 31500, true},
                                           ChimeCase{"StoppedByTheClose", 4000, 31500, false}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
