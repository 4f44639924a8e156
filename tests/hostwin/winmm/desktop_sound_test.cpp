// velmora on the Linux desktop, heard: the built program on a private Xvfb through the X11
// driver, its sound going out through SDL's disk driver into a file. The settings dialog's Play
// button and the saver's chime every 30 s must put out exactly the wave's samples; closing the
// saver stops its chime; without a device the program runs silent and works as ever.
#include "device_output.h"
#include "wave_images.h"

#include "child_process.h"
#include "private_x_server.h"
#include "runtime_home.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wave_test;
using std::chrono::milliseconds;

const SampleFormat kChimeFormat{"Stereo16Bit22050Hz", 2, 22050, 16};

class DesktopSound : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.Ok()) << "Xvfb did not start";
        ASSERT_FALSE(home_.Path().empty());
    }

    // The chime the settings name, and the settings themselves.
    Bytes InstallChime(std::uint64_t ms) {
        const Bytes wave = Wave(kChimeFormat, ms, 9);
        home_.Write("chime.wav", wave);
        home_.Write("windows/velmora.ini",
                    "[Velmora Screen Saver]\r\nSpeed=500\r\nSound=1\r\nWavFile=C:\\chime.wav\r\n"
                    "BitFile=C:\\none.bmp\r\n");
        return wave;
    }

    // SDL and ALSA speak on stderr of their own accord: that goes to the log, and the checks
    // are elsewhere.
    void Start(const std::string &mode, const char *audio_driver = "disk") {
        program_ = std::make_unique<child_process::Process>(
            VELMORA_BINARY, std::vector<std::string>{mode},
            std::map<std::string, std::string>{{"HOSTWIN_HOME", home_.Path()},
                                               {"HOSTWIN_DRIVER", "x11"},
                                               {"DISPLAY", xvfb_.Name()},
                                               {"SDL_AUDIODRIVER", audio_driver},
                                               {"SDL_DISKAUDIOFILE", device_file_}},
            home_.Path() + "/velmora.log");
    }

    // Waits until the program shows a window on the server and takes the keyboard: the
    // dialog's window has the focus, or the saver holds the keyboard's grab.
    bool ReadyForKeys(milliseconds limit) {
        ::Display *display = XOpenDisplay(xvfb_.Name().c_str());
        if (!display)
            return false;
        const bool ready = child_process::WaitUntil([&] { return ShownWithTheKeyboard(display); },
                                                    static_cast<std::uint64_t>(limit.count()));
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
        return program_->WaitExit(static_cast<std::uint64_t>(limit.count()));
    }

    const private_x::Server xvfb_{800, 600};
    const runtime_home::Home home_;
    const std::string device_file_ = home_.Path() + "/device.raw";
    std::unique_ptr<child_process::Process> program_;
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
