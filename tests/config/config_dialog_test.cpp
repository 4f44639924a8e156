// velmora's settings dialog through the real dialog manager: `velmora /c` as SaverMain runs
// it, with the user's keys, clicks and file choices from the runtime's script, and the INI
// file read back from the Windows directory.
#include "isolated_run.h"
#include "profile_cases.h"

#include <windows.h>

#include <commdlg.h>
#include <mmsystem.h>
#include <hostwin/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include "config_dialog.h"
#include "settings.h"
#include "shell.h"
#include "wave.h"
}

using namespace dialog_test;
namespace ht = hostwin::testing;
namespace fs = std::filesystem;

namespace {

// Dialog() looks the window up by this caption. The INI section in FiveLines carries the same text
// but is spelled out there, so a change to one does not reach the other.
const char kCaption[] = "Velmora Screen Saver";
// The two paths the dialog is expected to fall back on when the INI file has no WavFile or BitFile
// key. Tests that start without a file expect them in the saved lines, and their last components
// in the name boxes.
const char kDefaultWave[] = "c:\\Program Files\\Velmora\\Velmply.wav";
const char kDefaultBitmap[] = "c:\\Program Files\\Velmora\\Velmora.bmp";

// Reads the environment at each call rather than caching it, so the paths follow the value in
// force at that moment. HOSTWIN_HOME must be set, because a path cannot be built from a null
// pointer.
fs::path Home() {
    return fs::path(std::getenv("HOSTWIN_HOME"));
}

// A DOS path on drive c:, as the runtime lays it out.
fs::path LinuxPath(const std::string &dos_path) {
    // Drops the first three characters without looking at them, so the argument has to begin with
    // a drive, a colon and a backslash: "c:\sounds\new.wav" leaves "sounds\new.wav", which ends up
    // as drive_c/sounds/new.wav.
    std::string rest = dos_path.substr(3);
    for (char &c : rest)
        if (c == '\\')
            c = '/';
    return Home() / "drive_c" / rest;
}

fs::path IniPath() {
    return Home() / "drive_c" / "windows" / "velmora.ini";
}

// Replaces the whole file. Binary mode keeps the "\r\n" of the test data as written, and the
// temporary stream is closed at the end of its statement, so the bytes are in the file before the
// dialog starts.
void WriteIni(const std::string &text) {
    fs::create_directories(IniPath().parent_path());
    std::ofstream(IniPath(), std::ios::binary) << text;
}

// Returns the raw bytes, carriage returns included, so that a test can compare the file byte for
// byte. A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadIni() {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on '\n' and drops one trailing '\r', so "a\r\nb\r\n" gives "a" and "b" with no empty line
// at the end. A missing file gives an empty vector, which is why callers index it with at(): that
// throws instead of reading past the end.
std::vector<std::string> IniLines() {
    std::vector<std::string> lines;
    std::istringstream in(ReadIni());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The value of a key of the file's one section; "(missing)" when it has none.
std::string IniValue(const std::string &key) {
    // rfind with position 0 can match at the start of the line and nowhere else, so this is a
    // prefix test. It is case-sensitive, the first match wins, and a key with nothing after the
    // "=" gives "", which differs from "(missing)".
    for (const auto &line : IniLines())
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "(missing)";
}

// The default content serves tests that need the file to exist but never have it decoded; the
// playing test passes real wave bytes instead.
void PlaceFile(const std::string &dos_path, const std::string &bytes = "data") {
    fs::create_directories(LinuxPath(dos_path).parent_path());
    std::ofstream(LinuxPath(dos_path), std::ios::binary) << bytes;
}

// A RIFF WAVE file of 8-bit mono PCM at 8000 Hz.
std::string WaveBytes(std::uint32_t frames) {
    // Little-endian, as RIFF requires: each cast keeps the low eight bits, so 8000 (0x1F40)
    // becomes 40 1F 00 00.
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // One byte per frame, since the format is mono with 8 bits. The loop fills in a ramp that
    // wraps at 256: frame 36 holds 252 and frame 37 holds 3.
    std::string samples(frames, '\x80');
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<char>(i * 7);
    // Format tag 1 (PCM), one channel, 8000 frames a second, 8000 bytes a second, one byte per
    // frame, 8 bits. That is 2+2+4+4+2+2 = 16 bytes, the chunk size written in front of it below.
    std::string fmt = u16(1) + u16(1) + u32(8000) + u32(8000) + u16(1) + u16(8);
    std::string body =
        "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(frames) + samples;
    // The RIFF size leaves out its own eight-byte header. The body is 36 bytes plus the samples,
    // so 800 frames give 836.
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// Looked up afresh at each call, because tests queue their steps before RunSettings has opened the
// window. Code inside a step gets the live handle this way; code after RunSettings has to use a
// handle saved earlier.
HWND Dialog() {
    return ht::FindDialog(kCaption);
}

// The zeroed buffer makes a failed read come back as "", which cannot be told from an empty box.
// Text beyond 255 characters is cut.
std::string BoxText(int id) {
    char text[256] = {};
    GetDlgItemTextA(Dialog(), id, text, sizeof text);
    return text;
}

// The user's steps, 20 ms apart from 20 ms after the dialog opens.
class User {
  public:
    // Building a User and calling its methods just puts steps on the runtime's schedule; they take
    // effect while RunSettings is running the dialog. Each User starts its own clock, so a second
    // one does not wait for the steps of the first.
    User() : at_(ht::Now() + 20) {}
    // The action runs long after this call returns. Whatever it captures by reference has to live
    // until RunSettings is back, which holds for locals of the lambda given to RunIsolated.
    User &Do(std::function<void()> action) {
        ht::ScheduleCall(at_, std::move(action));
        at_ += 20;
        return *this;
    }
    // The release comes 1 ms after the press, well before the next step 20 ms later, so two Key
    // calls in a row are two separate strokes and never overlap.
    User &Key(UINT vk) {
        ht::ScheduleKey(at_, vk, true);
        ht::ScheduleKey(at_ + 1, vk, false);
        at_ += 20;
        return *this;
    }
    // The whole text counts as one step: the next one is due 20 ms later however long the text is.
    User &Type(const std::string &text) {
        ht::ScheduleTyping(at_, text);
        at_ += 20;
        return *this;
    }
    User &Click(int id) {
        ht::ScheduleDialogClick(at_, id);
        at_ += 20;
        return *this;
    }
    // Sets the box directly, without keystrokes. Both arguments are captured by value because the
    // caller's string may be gone by the time the step runs.
    User &SetText(int id, const std::string &text) {
        return Do([id, text] { SetDlgItemTextA(Dialog(), id, text.c_str()); });
    }

  private:
    // Due time of the next step, on the clock of ht::Now().
    std::uint64_t at_;
};

// Blocks until the dialog has ended, so the user's steps must be queued first; without one that
// closes the dialog it would not return. The tests expect 1 after OK and 0 after a cancel. The
// tail is copied because SaverMain is handed a writable buffer.
long long RunSettings(const char *tail = "/c") {
    std::string text = tail;
    return SaverMain(GetModuleHandleA(nullptr), nullptr, text.data(), SW_SHOWDEFAULT);
}

// The complete file expected after OK: the section at index 0, then the keys in the order they are
// written. Tests that use IniLines().at(1) for Speed and at(4) for BitFile depend on this order.
std::vector<std::string> FiveLines(const std::string &speed, const std::string &sound,
                                   const std::string &wave, const std::string &bitmap) {
    return {"[Velmora Screen Saver]", "Speed=" + speed, "Sound=" + sound, "WavFile=" + wave,
            "BitFile=" + bitmap};
}

// One expected control. The table is compared with ht::DialogControls index by index, so its rows
// have to stay in the order of the dialog's controls.
struct ControlRow {
    int id;
    const char *cls;
    const char *text;
    RECT units; // left, top, width, height in dialog units
    DWORD style;
    DWORD exstyle;
};

TEST(SettingsDialog, ShowsTheTemplatesControlsAndTheStoredSettings) {
    const ControlRow rows[] = {
        // The template's styles; an edit box turns its WS_BORDER into WS_EX_CLIENTEDGE.
        {767, "Static", "&Time interval:", {5, 6, 47, 8}, 0x50000000, 0},
        {101, "Edit", "500", {55, 4, 22, 12}, 0x50010000, WS_EX_CLIENTEDGE},
        {4, "Static", "ms    betwen movement", {80, 5, 75, 10}, 0x50000000, 0},
        {1, "Button", "OK", {110, 30, 44, 16}, 0x50030001, 0},
        {2, "Button", "Cancel", {110, 60, 45, 16}, 0x50010000, 0},
        {1007, "Button", "Wave File", {5, 57, 44, 14}, 0x50010000, 0},
        {1008, "Button", "Bitmap File", {6, 22, 45, 14}, 0x50010000, 0},
        {1013, "Edit", "Velmply.wav", {5, 74, 86, 13}, 0x50010080, WS_EX_CLIENTEDGE},
        {1014, "Edit", "Velmora.bmp", {5, 39, 85, 13}, 0x50010080, WS_EX_CLIENTEDGE},
        {1009, "Button", "Play", {51, 57, 32, 14}, 0x50010000, 0},
    };
    RunIsolated([&] {
        User().Do([&] {
            HWND dialog = Dialog();
            // A failed ASSERT leaves just this lambda, not the test. The Escape queued below still
            // closes the dialog, so RunSettings returns and the failure is reported.
            ASSERT_NE(dialog, nullptr);
            // The mask makes this a check that the listed bits are set; other style bits may be
            // set as well.
            EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)) & 0x90C800C0u,
                      0x90C800C0u);
            EXPECT_EQ(GetWindowLongA(dialog, GWL_EXSTYLE), 0);
            RECT frame;
            GetWindowRect(dialog, &frame);
            // MapDialogRect scales the four fields independently. At base units of 6 by 13, left
            // is 34 * 6 / 4 = 51 and top is 32 * 13 / 8 = 52 pixels.
            RECT expected{34, 32, 34 + 167, 32 + 95};
            MapDialogRect(dialog, &expected);
            EXPECT_EQ(frame.left, expected.left); // no owner: from the screen's corner
            EXPECT_EQ(frame.top, expected.top);
            const auto controls = ht::DialogControls(dialog);
            // Has to be an ASSERT: the loop uses the same index for both lists and would run past
            // rows if the dialog had more controls.
            ASSERT_EQ(controls.size(), std::size(rows));
            for (std::size_t i = 0; i < controls.size(); ++i) {
                const auto &row = rows[i];
                SCOPED_TRACE(row.id);
                HWND control = controls[i];
                EXPECT_EQ(GetDlgCtrlID(control), row.id);
                char cls[32], text[64];
                GetClassNameA(control, cls, sizeof cls);
                EXPECT_STREQ(cls, row.cls);
                GetWindowTextA(control, text, sizeof text);
                EXPECT_STREQ(text, row.text);
                EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)), row.style);
                // WS_EX_NOPARENTNOTIFY is masked out of the actual style, so the test passes
                // whether or not the dialog manager adds it to a child.
                EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE)) &
                              ~static_cast<DWORD>(WS_EX_NOPARENTNOTIFY),
                          row.exstyle);
                // Width and height travel in right and bottom and are scaled on their own, not as
                // edges. At base units of 6 by 13, the OK button's 44 by 16 units become 66 by 26
                // pixels.
                RECT r{row.units.left, row.units.top, row.units.right, row.units.bottom};
                MapDialogRect(dialog, &r);
                RECT w;
                GetWindowRect(control, &w);
                // Measured from the window rectangle rather than the client area, so the expected
                // positions include nothing for a border or a caption.
                EXPECT_EQ(w.left - frame.left, r.left);
                EXPECT_EQ(w.top - frame.top, r.top);
                EXPECT_EQ(w.right - w.left, r.right);
                EXPECT_EQ(w.bottom - w.top, r.bottom);
            }
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 101)); // the first tab stop
            // OwnerButton starts as OK. Using a chooser changes which button a later message box
            // belongs to, which the failed-write test checks in both states.
            EXPECT_EQ(OwnerButton, GetDlgItem(dialog, IDOK));
        });
        User().Key(VK_ESCAPE);
        EXPECT_EQ(RunSettings(), 0);
    });
}

// The template's face is the platform's dialog face where fonts-wine's file is, and the sans face
// (DejaVu Sans) where it is missing: the dialog is laid out at the base units of each.
struct FaceCase {
    // Becomes the last part of the test's name through the generator below, so it has to be unique
    // and free of spaces and punctuation.
    const char *name;
    const char *face_file; // HOSTWIN_DIALOG_FACE; null leaves it unset
    int unit_x, unit_y;    // the base units
    // Follows from the base units: 167 * 6 / 4 = 250.5, rounded to 251, and 95 * 13 / 8 = 154.4,
    // rounded to 154. With a horizontal unit of 7, the width is 292.25, rounded to 292.
    int width, height;     // the dialog's 167 x 95 units in pixels
    const char *face;      // what the dialog's font is; null: anything but the fallback's
};

const char kFallbackFace[] = "DejaVu Sans";

class SettingsDialogFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(SettingsDialogFace, LaysTheTemplateOutAtTheFacesBaseUnits) {
    const FaceCase &c = GetParam();
    // Just the row without a face_file depends on an installed font. The fallback row names a file
    // that does not exist, so it runs on any machine.
    if (!c.face_file && !fs::exists("/usr/share/wine/fonts/ms_sans_serif.ttf"))
        GTEST_SKIP() << "fonts-wine is not installed";
    RunIsolated([&] {
        // Has to happen before RunSettings, so that the choice is in place when the dialog and its
        // font are created.
        if (c.face_file)
            setenv("HOSTWIN_DIALOG_FACE", c.face_file, 1);
        else
            unsetenv("HOSTWIN_DIALOG_FACE");
        User().Do([&] {
            HWND dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            HDC dc = GetDC(dialog);
            // A fresh device context holds the system font. Without selecting the dialog's own
            // font, GetTextFaceA would name the wrong face.
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
            char face[LF_FACESIZE] = {};
            GetTextFaceA(dc, sizeof face, face);
            ReleaseDC(dialog, dc);
            if (c.face)
                EXPECT_STREQ(face, c.face);
            else
                EXPECT_STRNE(face, kFallbackFace);
            // By definition a base unit is 4 horizontal and 8 vertical dialog units, so mapping a
            // 4 by 8 rectangle gives the base units themselves.
            RECT units{0, 0, 4, 8};
            ASSERT_TRUE(MapDialogRect(dialog, &units));
            EXPECT_EQ(units.right, c.unit_x);
            EXPECT_EQ(units.bottom, c.unit_y);
            RECT frame;
            GetWindowRect(dialog, &frame);
            EXPECT_EQ(frame.right - frame.left, c.width);
            EXPECT_EQ(frame.bottom - frame.top, c.height);
        });
        User().Key(VK_ESCAPE);
        EXPECT_EQ(RunSettings(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Faces, SettingsDialogFace,
    ::testing::Values(FaceCase{"TheDialogFace", nullptr, 6, 13, 251, 154, nullptr},
                      FaceCase{"WithoutItTheSansFace", "/nonexistent/ms_sans_serif.ttf", 7, 13, 292,
                               154, kFallbackFace}),
    [](const auto &info) { return std::string(info.param.name); });

// The texts can be read: every label, button and box has dark ink inside its own rectangle,
// and the gaps of the template show only the dialog's face.
TEST(SettingsDialog, TheTextsAreDrawnWhereTheirControlsAre) {
    RunIsolated([] {
        User().Do([] {
            HWND dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            for (HWND control : ht::DialogControls(dialog)) {
                SCOPED_TRACE(GetDlgCtrlID(control));
                RECT r;
                GetClientRect(control, &r);
                // Inside the edges: pixels of another colour than the commonest, the ground.
                std::map<std::uint32_t, int> colours;
                for (int y = 3; y < r.bottom - 3; ++y)
                    for (int x = 3; x < r.right - 3; ++x)
                        ++colours[ht::PixelAt(control, x, y)];
                // The commonest colour counts as the ground and the remaining pixels as ink. A
                // control painted in one colour gives 0, and so does one too small to have pixels
                // inside the margin, so both fail the check.
                int ground = 0, all = 0;
                for (const auto &[colour, n] : colours) {
                    ground = std::max(ground, n);
                    all += n;
                }
                const int ink = all - ground;
                EXPECT_GT(ink, 20) << "the control's text has ink";
            }
            // Gaps between the controls, in dialog units: only the face colour.
            const COLORREF face = GetSysColor(COLOR_BTNFACE);
            // A COLORREF keeps red in the low byte while PixelAt has it in the high one, so red
            // and blue change places: 0x112233 becomes 0x332211.
            const std::uint32_t face_pixel = ((face & 0xFF) << 16) | (face & 0xFF00) | (face >> 16);
            // Here the four numbers are left, top, right and bottom, unlike the width and height
            // in ControlRow. The first gap starts at 94, past the wave box that ends at 5 + 86 =
            // 91, and stops at 106, short of the OK button at 110.
            for (RECT gap : {RECT{94, 20, 106, 56}, RECT{5, 89, 160, 94}, RECT{60, 17, 100, 21}}) {
                MapDialogRect(dialog, &gap);
                for (int y = gap.top; y < gap.bottom; ++y)
                    for (int x = gap.left; x < gap.right; ++x)
                        ASSERT_EQ(ht::PixelAt(dialog, x, y), face_pixel) << x << "," << y;
            }
        });
        User().Key(VK_ESCAPE);
        EXPECT_EQ(RunSettings(), 0);
    });
}

TEST(SettingsDialog, OkWritesTheFourKeysInOrder) {
    const struct {
        const char *name;
        std::function<void(User &)> confirm;
    } ways[] = {
        {"Enter", [](User &u) { u.Key(VK_RETURN); }},
        {"a click on OK", [](User &u) { u.Click(IDOK); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        RunIsolated([&] {
            User u;
            u.Type("1234"); // the box's text is selected: typing replaces it
            way.confirm(u);
            EXPECT_EQ(RunSettings(), 1);
            // No file existed before, so the paths are the defaults. Comparing the whole vector
            // checks the order of the keys and that no further line was written.
            EXPECT_EQ(IniLines(), FiveLines("1234", "1", kDefaultWave, kDefaultBitmap));
        });
    }
}

TEST(SettingsDialog, CancelEscAndTheCloseBoxWriteNothing) {
    // Leaves out Sound and WavFile on purpose of the comparison below: a save would add them, and
    // so change the bytes even if the two stored values stayed the same.
    const std::string stored = "[Velmora Screen Saver]\r\nSpeed=20\r\nBitFile=c:\\a.bmp\r\n";
    // The last two ways enter at different points: SC_CLOSE is a system command that default
    // processing turns into WM_CLOSE, while the other posts WM_CLOSE itself.
    const struct {
        const char *name;
        std::function<void(User &)> cancel;
    } ways[] = {
        {"Esc", [](User &u) { u.Key(VK_ESCAPE); }},
        {"Cancel", [](User &u) { u.Click(IDCANCEL); }},
        {"close box",
         [](User &u) { u.Do([] { PostMessageA(Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0); }); }},
        {"WM_CLOSE", [](User &u) { u.Do([] { PostMessageA(Dialog(), WM_CLOSE, 0, 0); }); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        RunIsolated([&] {
            WriteIni(stored);
            User u;
            u.Type("99");
            way.cancel(u);
            EXPECT_EQ(RunSettings(), 0);
            EXPECT_EQ(ReadIni(), stored);
        });
        // Without a file to begin with, cancelling must not create one. The empty command tail is
        // expected to open the same dialog as "/c".
        RunIsolated([&] {
            User u;
            way.cancel(u);
            EXPECT_EQ(RunSettings(""), 0);
            EXPECT_FALSE(fs::exists(IniPath()));
        });
    }
}

// A file edited by hand shows the settings the platform reads from it (the same rows run under
// Wine in tests/e2e/config).
TEST(SettingsDialog, AHandEditedFileShowsWhatThePlatformReadsFromIt) {
    for (const auto &c : ProfileDialogCases) {
        SCOPED_TRACE(c.what);
        RunIsolated([&] {
            // Built from pointer and length, so a row's content may contain zero bytes.
            WriteIni(std::string(c.content, c.length));
            User()
                .Do([&] {
                    EXPECT_EQ(BoxText(101), c.interval);
                    EXPECT_EQ(BoxText(1014), c.picture);
                })
                .Key(VK_ESCAPE);
            EXPECT_EQ(RunSettings(), 0);
        });
    }
}

// The leading number counts and the rest is dropped, so "42ms" saves 42. A text without a number,
// a negative one or one past 32 bits saves 0: 4294967295 is the largest that fits and 4294967296
// already gives 0.
TEST(SettingsDialog, TheIntervalIsSavedAsAnUnsignedNumberOrZero) {
    const struct {
        const char *text;
        const char *saved;
    } cases[] = {
        {"abc", "0"},        {"", "0"},   {"  42", "42"},
        {"42ms", "42"},      {"-5", "0"}, {"4294967295", "4294967295"},
        {"4294967296", "0"}, {"0", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        RunIsolated([&] {
            User().SetText(101, c.text).Key(VK_RETURN);
            EXPECT_EQ(RunSettings(), 1);
            EXPECT_EQ(IniLines().at(1), std::string("Speed=") + c.saved);
        });
    }
}

// The stored Sound value has no influence: 7 with a wave file gives 1, and 1 with an empty WavFile
// gives 0. Quotes preserve a leading space, and a setting that begins with a space counts as no
// sound, while an unquoted tab before the name still gives 1.
TEST(SettingsDialog, SoundFollowsTheWaveFileStoredWhenTheDialogOpened) {
    const struct {
        const char *ini;
        const char *sound;
    } cases[] = {
        {"WavFile=\r\n", "0"},
        {"WavFile=\" x.wav\"\r\n", "0"},
        {"WavFile=\tx.wav\r\n", "1"},
        {"WavFile=c:\\a.wav\r\n", "1"},
        {"Sound=7\r\nWavFile=x\r\n", "1"},
        {"Sound=1\r\nWavFile=\r\n", "0"},
        {"", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        RunIsolated([&] {
            // The row with no keys leaves a bare section, so the default wave path applies and
            // Sound is expected to be 1.
            WriteIni(std::string("[Velmora Screen Saver]\r\n") + c.ini);
            PlaceFile("c:\\sounds\\new.wav");
            // Choosing another wave file does not change the flag. (Enter would now press
            // Wave File again: the focused push button is the default one.)
            ht::ScriptOpenFileAnswer({false, "c:\\sounds\\new.wav", 0});
            User().Click(1007).Click(IDOK);
            EXPECT_EQ(RunSettings(), 1);
            EXPECT_EQ(IniValue("Sound"), c.sound);
            EXPECT_EQ(IniValue("WavFile"), "c:\\sounds\\new.wav");
        });
    }
}

struct ChooserStep {
    int button;     // 1007 wave, 1008 bitmap
    DWORD confirm;  // the filter the user confirms with; 0 cancels
    DWORD opens_on; // the filter index the chooser opens on
};

// Both choosers share one record: a confirmed filter carries over to either chooser, and each
// chooser's first call starts both on the first pair.
TEST(SettingsDialog, TheFilterIndexCarriesOverBetweenChoosers) {
    // A cancelled chooser leaves the index alone. The third step confirms 2, the fourth opens on 2
    // and is cancelled, and the fifth still opens on 2. It confirms 1, which is where the last two
    // open.
    const ChooserStep steps[] = {
        {1008, 2, 1}, // the first bitmap chooser opens on "BMP Files"
        {1008, 0, 2}, // and again on "All Files", which the user confirmed
        {1007, 2, 1}, // the first wave chooser starts both on the first pair
        {1008, 0, 2}, {1007, 1, 2}, {1008, 0, 1}, {1007, 0, 1},
    };
    RunIsolated([&] {
        PlaceFile("c:\\pics\\a.bmp");
        PlaceFile("c:\\pics\\b.wav");
        std::vector<HWND> owners;
        User u;
        for (const auto &s : steps) {
            const char *path = s.button == 1008 ? "c:\\pics\\a.bmp" : "c:\\pics\\b.wav";
            // One answer is queued per click, in the order of the clicks. A confirm value of 0
            // marks the answer as cancelled.
            ht::ScriptOpenFileAnswer({s.confirm == 0, path, s.confirm});
            const int button = s.button;
            // The button's handle is recorded while the dialog is open, because GetDlgItem could
            // not find it after RunSettings has returned.
            u.Do([&owners, button] { owners.push_back(GetDlgItem(Dialog(), button)); });
            u.Click(s.button);
        }
        u.Key(VK_ESCAPE);
        EXPECT_EQ(RunSettings(), 0);
        const auto &requests = ht::OpenFileRequests();
        ASSERT_EQ(requests.size(), std::size(steps));
        for (std::size_t i = 0; i < requests.size(); ++i) {
            SCOPED_TRACE(i);
            const auto &r = requests[i];
            const bool bitmap = steps[i].button == 1008;
            EXPECT_EQ(r.filter_index, steps[i].opens_on);
            EXPECT_EQ(r.struct_size, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400));
            EXPECT_EQ(r.flags, 0x1804u);
            // Room for 80 characters and the terminator, the limit that the test of an overlong
            // path checks from both sides.
            EXPECT_EQ(r.max_file, 81u);
            EXPECT_FALSE(r.has_title);
            EXPECT_FALSE(r.has_initial_dir);
            const std::vector<std::string> bitmap_filters = {"BMP Files (*.BMP)", "*.BMP",
                                                             "All Files (*.*)", "*.*"};
            const std::vector<std::string> wave_filters = {"Wave Files(*.WAV)", "*.WAV",
                                                           "All Files (*.*)", "*.*"};
            EXPECT_EQ(r.filters, bitmap ? bitmap_filters : wave_filters);
            EXPECT_EQ(r.owner, owners[i]); // the button pressed
        }
        // The file each chooser opened with is the current setting: the default at first, then the
        // bitmap confirmed in step one. The wave chooser still starts from its own default, so
        // choosing a bitmap does not touch the wave setting.
        EXPECT_EQ(requests[0].file, kDefaultBitmap);
        EXPECT_EQ(requests[1].file, "c:\\pics\\a.bmp");
        EXPECT_EQ(requests[2].file, kDefaultWave);
    });
}

TEST(SettingsDialog, AFailedBitmapWriteIsReportedAndOkStillEndsWithOne) {
    const struct {
        const char *name;
        int owner_button; // the button the box belongs to
        bool choose_first;
    } cases[] = {{"owned by OK", IDOK, false}, {"owned by the chooser's button", 1007, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunIsolated([&] {
            // A directory of that name makes writing the file fail without any need for
            // permissions.
            fs::create_directories(IniPath()); // a folder where the file should be
            ht::ScriptMessageBoxAnswer(IDOK);
            HWND expected_owner = nullptr;
            User u;
            if (c.choose_first) {
                // Even a cancelled chooser is expected to make its button the owner of the later
                // message box, so opening it is what counts, not choosing a file.
                ht::ScriptOpenFileAnswer({true, "", 0});
                u.Click(c.owner_button); // the chooser is cancelled
            }
            u.Do([&] { expected_owner = GetDlgItem(Dialog(), c.owner_button); });
            u.Click(IDOK);
            EXPECT_EQ(RunSettings(), 1);
            const auto &boxes = ht::MessageBoxes();
            // The folder blocks the whole file and not one key alone, yet exactly one box is
            // expected.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].owner, expected_owner);
            EXPECT_EQ(boxes[0].text, "String could not be added");
            EXPECT_EQ(boxes[0].caption, "WritePrivateProfileString");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
        });
    }
}

TEST(SettingsDialog, PlayPlaysTheLastChosenWaveToItsEndThenFreesIt) {
    RunIsolated([] {
        PlaceFile("c:\\sounds\\tone.wav", WaveBytes(800)); // 100 ms
        ht::ScriptOpenFileAnswer({false, "c:\\sounds\\tone.wav", 0});
        std::uint64_t before = 0;
        User u;
        u.Click(1007).Do([&] { before = ht::Now(); }).Click(1009).Do([&] {
            const auto plays = ht::SoundPlays();
            ASSERT_EQ(plays.size(), 1u);
            // SND_MEMORY plays straight from the loaded image, so the memory must stay allocated
            // until the sound has ended. The checks below cover both halves: all 800 frames were
            // played, and the block was released afterwards.
            EXPECT_EQ(plays[0].flags, static_cast<UINT>(SND_NODEFAULT | SND_MEMORY));
            EXPECT_EQ(plays[0].frames, 800u);
            EXPECT_EQ(plays[0].frames_played, 800u); // to its end before Play returned
            EXPECT_FALSE(plays[0].stopped_early);
            EXPECT_GE(plays[0].at + plays[0].duration_ms, before);
            // GlobalSize gives 0 for a handle that is no longer allocated, so this works although
            // WaveImage still holds the old handle value.
            EXPECT_EQ(GlobalSize(WaveImage.block), 0u); // freed
        });
        u.Key(VK_ESCAPE);
        EXPECT_EQ(RunSettings(), 0);
        EXPECT_FALSE(fs::exists(IniPath())); // Play saves nothing
    });
    RunIsolated([] {
        User().Click(1009).Key(VK_ESCAPE); // the default wave file does not exist
        EXPECT_EQ(RunSettings(), 0);
        EXPECT_TRUE(ht::SoundPlays().empty());
    });
}

TEST(SettingsDialog, NameBoxesAndTheirNotificationsChangeNoSetting) {
    RunIsolated([] {
        User u;
        // Notifications of the edit boxes, and commands with a notification code, match
        // nothing.
        u.Do([] {
            HWND dialog = Dialog();
            // A notification code sits in the high word of wParam, so comparing the whole wParam
            // with an ID finds no match. SendMessageA returns after the dialog has handled the
            // message, so the checks that follow see its effect.
            for (WPARAM w : {MAKEWPARAM(IDOK, EN_CHANGE), MAKEWPARAM(IDCANCEL, EN_KILLFOCUS),
                             MAKEWPARAM(1007, EN_SETFOCUS), MAKEWPARAM(110, EN_UPDATE)})
                SendMessageA(dialog, WM_COMMAND, w, 0);
            EXPECT_TRUE(IsWindowVisible(dialog));
            EXPECT_TRUE(ht::OpenFileRequests().empty());
            EXPECT_TRUE(ht::HelpRequests().empty());
        });
        // From the interval box the tab order is OK, Cancel, Wave File, Bitmap File, then box
        // 1013. The static labels are not tab stops.
        u.Key(VK_TAB).Key(VK_TAB).Key(VK_TAB).Key(VK_TAB).Key(VK_TAB); // to box 1013
        u.Type("typed.wav");
        u.Do([] { EXPECT_EQ(BoxText(1013), "typed.wav"); });
        ht::ScriptOpenFileAnswer({true, "", 0});
        u.Click(1007); // cancelled: the box shows the setting again
        u.Do([] { EXPECT_EQ(BoxText(1013), "Velmply.wav"); });
        // The click left the focus on Wave File, so three tabs pass Bitmap File and box 1013 to
        // reach 1014. With the focus in an edit box, Enter presses OK again.
        u.Key(VK_TAB).Key(VK_TAB).Key(VK_TAB).Type("typed.bmp").Key(VK_RETURN); // box 1014
        EXPECT_EQ(RunSettings(), 1);
        // The typed names are gone: the boxes display the settings, and the full paths that are
        // saved come from the INI file or a chooser.
        EXPECT_EQ(IniLines(), FiveLines("500", "1", kDefaultWave, kDefaultBitmap));
    });
}

// Nothing scripted: the Open dialog itself takes the user's typing, through drive z:.
TEST(SettingsDialog, TheOpenDialogsChoiceReachesTheNameBoxAndTheFile) {
    // mkdtemp replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "settings-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    std::ofstream(folder / "Pic.bmp") << "BM";
    // Drive z: stands for the root of the Linux file system, so /tmp/x/Pic.bmp becomes
    // z:\tmp\x\Pic.bmp. The result has to stay within the 80 characters a setting holds, which
    // limits how long the temporary directory's path may be.
    std::string dos = "z:" + (folder / "Pic.bmp").string();
    for (char &c : dos)
        if (c == '/')
            c = '\\';
    RunIsolated([&] {
        User u;
        // This step runs while the Open dialog is up, as the schedule goes on inside its nested
        // message loop. The typing that follows goes to that dialog.
        u.Click(1008).Do([] { EXPECT_NE(ht::FindDialog("Open"), nullptr); });
        u.Type(dos).Key(VK_RETURN).Do([] {
            EXPECT_EQ(ht::FindDialog("Open"), nullptr);
            EXPECT_EQ(BoxText(1014), "Pic.bmp");
        });
        u.Click(IDOK);
        EXPECT_EQ(RunSettings(), 1);
        EXPECT_EQ(IniValue("BitFile"), dos);
    });
    fs::remove_all(folder);
}

TEST(SettingsDialog, APathTooLongForTheSettingKeepsThePreviousOne) {
    const std::string dir = "c:\\" + std::string(60, 'd') + "\\";
    // dir has 3 + 60 + 1 = 64 characters, so 12 letters and ".bmp" bring fits to exactly 80. The
    // next line uses 13 letters for 81, the first length that no longer fits beside the
    // terminator.
    const std::string fits = dir + std::string(80 - dir.size() - 4, 'f') + ".bmp";
    const std::string too_long = dir + std::string(81 - dir.size() - 4, 'g') + ".bmp";
    RunIsolated([&] {
        PlaceFile(fits);
        PlaceFile(too_long);
        ht::ScriptOpenFileAnswer({false, too_long, 0});
        User u;
        u.Click(1008).Do([] { EXPECT_EQ(BoxText(1014), "Velmora.bmp"); }).Click(IDOK);
        EXPECT_EQ(RunSettings(), 1);
        EXPECT_EQ(IniLines().at(4), std::string("BitFile=") + kDefaultBitmap);
        // The chooser itself refuses the path, so the dialog sees a failed call and keeps its
        // setting rather than storing a cut one.
        EXPECT_EQ(ht::OpenFileRequests().at(0).error, static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    });
    RunIsolated([&] {
        PlaceFile(fits);
        ht::ScriptOpenFileAnswer({false, fits, 0});
        User u;
        u.Click(1008).Do([&] { EXPECT_EQ(BoxText(1014), fits.substr(dir.size())); });
        u.Click(IDOK);
        EXPECT_EQ(RunSettings(), 1);
        EXPECT_EQ(IniLines().at(4), "BitFile=" + fits); // all 80 characters
    });
}

TEST(SettingsDialog, HelpFailsAndSaysSoOnlyForCommand110) {
    RunIsolated([] {
        ht::ScriptMessageBoxAnswer(IDOK);
        User u;
        u.Do([] {
            SendMessageA(Dialog(), WM_NULL, 0, 0);
            EXPECT_TRUE(ht::HelpRequests().empty());
            PostMessageA(Dialog(), WM_COMMAND, 110, 0);
        });
        u.Key(VK_ESCAPE);
        HWND dialog = nullptr;
        // Saves the handle while the dialog is open, since the owners are compared after
        // RunSettings has returned and Dialog() can no longer find it.
        ht::ScheduleCall(ht::Now() + 10, [&] { dialog = Dialog(); });
        EXPECT_EQ(RunSettings(), 0);
        const auto &help = ht::HelpRequests();
        ASSERT_EQ(help.size(), 1u);
        EXPECT_EQ(help[0].owner, dialog);
        EXPECT_EQ(help[0].file, "VMHLP.HLP");
        EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTENTS));
        const auto &boxes = ht::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, dialog);
        EXPECT_EQ(boxes[0].caption, "Velmora Screen Saver Help");
        // The comparison with HelpFailureText alone would pass for any wording the program held;
        // this one requires the text to mention help.
        EXPECT_NE(boxes[0].text.find("help"), std::string::npos);
        EXPECT_EQ(boxes[0].text, HelpFailureText);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    });
}

// A backslash, a slash or the colon of a drive ends the directory part, whichever comes last:
// "c:name.bmp" shows "name.bmp". A path that ends in a separator leaves the box empty.
TEST(SettingsDialog, NameBoxesShowTheLastPathComponent) {
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {
        {"c:\\Program Files\\Velmora\\Velmora.bmp", "Velmora.bmp"},
        {"Velmora.bmp", "Velmora.bmp"},
        {"c:name.bmp", "name.bmp"},
        {"d:/pics/a.b.bmp", "a.b.bmp"},
        {"c:\\dir.x\\noext", "noext"},
        {"c:\\dir\\", ""},
        {"\\\\server\\share\\pic.bmp", "pic.bmp"},
        {"mixed/and\\slash.bmp", "slash.bmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        RunIsolated([&] {
            WriteIni(std::string("[Velmora Screen Saver]\r\nBitFile=") + c.stored +
                     "\r\nWavFile=" + c.stored + "\r\n");
            User()
                .Do([&] {
                    EXPECT_EQ(BoxText(1014), c.shown);
                    EXPECT_EQ(BoxText(1013), c.shown);
                })
                .Key(VK_ESCAPE);
            EXPECT_EQ(RunSettings(), 0);
        });
    }
}

// Whatever is stored, typed or chosen, the dialog keeps working and OK leaves a whole file.
TEST(SettingsDialog, HostileInputLeavesTheDialogWorkingAndTheFileWhole) {
    const std::string long_path = "c:\\" + std::string(300, 'x') + ".bmp";
    const std::string high_bytes = "c:\\\xE9\xE8\x81\\\x82\xA0.wav";
    const struct {
        const char *name;
        std::string ini;
        std::string typed;  // into the interval box, then both name boxes
        std::string chosen; // by the wave chooser; empty: cancelled
    } cases[] = {
        {"a stored path past the array", "[Velmora Screen Saver]\r\nBitFile=" + long_path + "\r\n",
         "", ""},
        {"numbers that are no numbers",
         "[Velmora Screen Saver]\r\nSpeed=-1\r\nSound=abc\r\nWavFile=\r\n", "", ""},
        {"bytes of another code page", "[Velmora Screen Saver]\r\nWavFile=" + high_bytes + "\r\n",
         std::string(200, '\xE9'), high_bytes},
        {"garbage lines", std::string("\x01\x02[[]]=\r\n=\r\n[Velmora Screen Saver\r\n", 26), "",
         ""},
        {"a flood of typing", "", std::string(40000, '7'), ""},
        {"a chosen path far past the array", "", "", "c:\\" + std::string(500, 'y') + ".wav"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunIsolated([&] {
            if (!c.ini.empty())
                WriteIni(c.ini);
            if (!c.chosen.empty()) {
                // A path component of 500 characters is too long for a Linux file name, so the
                // file is not created and the chooser is answered with a path that does not exist.
                if (c.chosen.size() < 200)
                    PlaceFile(c.chosen);
                ht::ScriptOpenFileAnswer({false, c.chosen, 0});
            } else {
                // The wave chooser is clicked in each case, so an answer must be queued even when
                // nothing is chosen; otherwise the Open dialog would appear and wait for the
                // user's typing.
                ht::ScriptOpenFileAnswer({true, "", 0});
            }
            User u;
            if (!c.typed.empty()) {
                u.Type(c.typed);
                // The focus starts in the interval box; five tabs lead to box 1013 and one more to
                // 1014, so the same text goes into all three.
                u.Key(VK_TAB).Key(VK_TAB).Key(VK_TAB).Key(VK_TAB).Key(VK_TAB).Type(c.typed);
                u.Key(VK_TAB).Type(c.typed);
            }
            u.Click(1007).Click(IDOK);
            EXPECT_EQ(RunSettings(), 1);
            char value[256];
            for (const char *key : {"WavFile", "BitFile"}) {
                // Read back through the platform instead of IniLines, because the file may still
                // hold the garbage it started with. The 256-byte buffer is larger than the limit
                // of 80, so an overlong value would show, and "(none)" tells a missing key from an
                // empty value.
                GetPrivateProfileStringA("Velmora Screen Saver", key, "(none)", value, sizeof value,
                                         "velmora.ini");
                EXPECT_LE(std::string(value).size(), 80u) << key;
                EXPECT_STRNE(value, "(none)") << key;
            }
            // The default is a number that none of the cases stores, so getting it back would mean
            // that OK wrote no Speed key. The default of 7 for Sound does the same, as it fails
            // the limit of 1.
            EXPECT_NE(GetPrivateProfileIntA("Velmora Screen Saver", "Speed", 12345, "velmora.ini"),
                      12345u);
            EXPECT_LE(GetPrivateProfileIntA("Velmora Screen Saver", "Sound", 7, "velmora.ini"), 1u);
        });
    }
}

} // namespace
