// velmora /c on a Wayland desktop: the dialog an xdg toplevel with its title and the program's
// name as its app id, floating at its own size with the keyboard; typed into, its OK, Esc and
// the compositor's close; and its Play button heard through SDL's disk driver.
#include "device_output.h"
#include "settings_dialog.h"
#include "sway_fixture.h"
#include "wave_images.h"

#include <filesystem>
#include <fstream>

using namespace wayland_test;
using x11_test::kDialogTitle;
using x11_test::kIniFile;
using x11_test::Lines;

namespace {

class SettingsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sway_.Ok()) << "no private sway";
    }

    // The dialog's window as the compositor has it: floating, named, focused.
    std::string Window(pid_t pid) const {
        return sway_.Tree("[.. | objects | select(.pid? == " + std::to_string(pid) +
                          ")] | .[] | {type, name, app_id, focused, shell, " +
                          "w: .window_rect.width, h: .window_rect.height}");
    }

    std::unique_ptr<Process> OpenDialog(const std::string &log,
                                        const std::map<std::string, std::string> &extra = {}) {
        auto dialog = Start(sway_, home_, VELMORA_BINARY, {"/c"}, log, extra);
        WaitUntil([&] {
            return !dialog->Running() ||
                   Window(dialog->Pid()).find("\"focused\":true") != std::string::npos;
        });
        return dialog;
    }

    Sway sway_{{{640, 480}}};
    Home home_;
};

TEST_F(SettingsDialog, IsAFloatingToplevelNamedAfterItAndTheProgramWithTheKeyboard) {
    auto dialog = OpenDialog("dialog");
    const std::string window = Window(dialog->Pid());
    EXPECT_NE(window.find("\"type\":\"floating_con\""), std::string::npos) << window;
    EXPECT_NE(window.find("\"name\":\"" + std::string(kDialogTitle) + "\""), std::string::npos)
        << window;
    EXPECT_NE(window.find("\"app_id\":\"velmora\""), std::string::npos) << window;
    EXPECT_NE(window.find("\"shell\":\"xdg_shell\""), std::string::npos) << window;
    EXPECT_NE(window.find("\"focused\":true"), std::string::npos) << window;
    ASSERT_TRUE(sway_.PressKeys({"Escape"}));
    EXPECT_EQ(dialog->WaitExit(), 0) << dialog->Log();
}

// Typing replaces the interval box's selected text; Tab moves on to OK, where a typed digit
// goes nowhere; Enter confirms: the file holds the typed interval and the defaults.
TEST_F(SettingsDialog, TypingTabAndEnterWriteTheSettings) {
    auto dialog = OpenDialog("dialog-ok");
    ASSERT_TRUE(sway_.Type("1234") && sway_.PressKeys({"Tab"}) && sway_.Type("9") &&
                sway_.PressKeys({"Return"}));
    EXPECT_EQ(dialog->WaitExit(), 1) << dialog->Log();
    const auto ini = home_.Read(kIniFile);
    ASSERT_TRUE(ini) << "nothing written";
    EXPECT_EQ(Lines(*ini),
              (std::vector<std::string>{"[Velmora Screen Saver]", "Speed=1234", "Sound=1",
                                        "WavFile=c:\\Program Files\\Velmora\\Velmply.wav",
                                        "BitFile=c:\\Program Files\\Velmora\\Velmora.bmp"}));
}

// Whatever was typed, Esc and the compositor's close leave the file as it was.
TEST_F(SettingsDialog, EscAndTheCompositorsCloseWriteNothing) {
    const std::string stored = "[Velmora Screen Saver]\r\nSpeed=20\r\nBitFile=c:\\a.bmp\r\n";
    const std::pair<const char *, std::function<bool(pid_t)>> ways[] = {
        {"Esc", [&](pid_t) { return sway_.PressKeys({"Escape"}); }},
        {"the compositor's close",
         [&](pid_t pid) {
             return sway_.Message("command", "[pid=" + std::to_string(pid) + "] kill") != "";
         }},
    };
    int run = 0;
    for (const auto &[what, cancel] : ways) {
        SCOPED_TRACE(what);
        home_.Write(kIniFile, stored);
        auto dialog = OpenDialog("dialog-cancel" + std::to_string(run++));
        ASSERT_TRUE(sway_.Type("99"));
        ASSERT_TRUE(cancel(dialog->Pid()));
        EXPECT_EQ(dialog->WaitExit(), 0) << dialog->Log();
        EXPECT_EQ(home_.Read(kIniFile), stored);
    }
}

// From the dialog's first control, the edit box of the interval, Tab goes through OK, Cancel,
// Wave File, Bitmap File and the two name boxes to Play.
TEST_F(SettingsDialog, ThePlayButtonPutsOutExactlyTheWave) {
    using namespace wave_test;
    const SampleFormat format{"Stereo16Bit22050Hz", 2, 22050, 16};
    const Bytes wave = Wave(format, 400, 9);
    home_.Write("chime.wav", wave);
    home_.Write(kIniFile, "[Velmora Screen Saver]\r\nSpeed=500\r\nSound=1\r\n"
                          "WavFile=C:\\chime.wav\r\nBitFile=C:\\none.bmp\r\n");
    const std::string device = home_.Path() + "/device.raw";
    auto dialog =
        OpenDialog("dialog-play", {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", device}});
    ASSERT_TRUE(sway_.PressKeys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    // The play is synchronous, and wtype's keyboard is a new device each run: keys sent before
    // the program has taken the seat's keyboard again are not its own. Esc follows the play.
    EXPECT_TRUE(WaitUntil([&] {
        std::error_code missing;
        return std::filesystem::file_size(device, missing) >= SamplesOf(wave).size();
    }));
    ASSERT_TRUE(WaitUntil(
        [&] { return sway_.PressKeys({"Escape"}) && dialog->WaitExit(500).has_value(); }));
    EXPECT_EQ(dialog->WaitExit(), 0) << dialog->Log();
    const Heard heard = Split(TakeOutput(device), SamplesOf(wave), format.Silence());
    EXPECT_EQ(heard.first, SamplesOf(wave).size());
    EXPECT_TRUE(heard.then_silent);
}

} // namespace

namespace {

// A preview inside another program's window cannot be made on Wayland: the preview ends at once,
// as it does when its parent window goes, and the other program goes on.
TEST(WaylandPreview, InsideAnotherProgramsWindowEndsAtOnce) {
    Sway sway({{640, 480}});
    ASSERT_TRUE(sway.Ok()) << "no private sway";
    Home home;
    auto host = Start(sway, home, PREVIEW_HOST_BINARY, {}, "host");
    std::string handle;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string log = host->Log();
        handle = log.substr(0, log.find('\n'));
        return log.find('\n') != std::string::npos;
    })) << host->Log();
    auto preview = Start(sway, home, VELMORA_BINARY, {"/p", handle}, "preview");
    EXPECT_EQ(preview->WaitExit(), 0) << preview->Log();
    EXPECT_TRUE(host->Running()) << host->Log();
}

} // namespace
