// velmora /c typed into on a French (AZERTY) keyboard: the keys a French user presses, sent by
// their key codes, give the digits, letters, accents and punctuation on their caps, as the
// platform's French layout types them.
#include "dialog_geometry.h"
#include "settings_dialog.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace x11_test;

namespace {

// The server's keyboard set to a layout (setxkbmap), and a connection of the test's that has
// only known that layout, to find each symbol's key on it.
class Keyboard {
  public:
    Keyboard(const XServer &server, const Home &home, const std::string &layout) {
        Process setxkbmap("setxkbmap", {"-display", server.Name(), layout}, {},
                          home.Path() + "/setxkbmap.log");
        if (setxkbmap.WaitExit() != 0)
            return;
        display_ = XOpenDisplay(server.Name().c_str());
    }
    ~Keyboard() {
        if (display_)
            XCloseDisplay(display_);
    }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    bool Ok() const {
        return display_ != nullptr;
    }

    // Presses the key that has `keysym` as a user of the layout does: with Shift for its
    // second level, AltGr for its third. False when the layout has no such key.
    bool Press(KeySym keysym) const {
        int min = 0, max = 0;
        XDisplayKeycodes(display_, &min, &max);
        const KeySym modifiers[] = {NoSymbol, XK_Shift_L, XK_ISO_Level3_Shift};
        for (int level = 0; level < 3; ++level)
            for (int code = min; code <= max; ++code)
                if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, level) == keysym) {
                    const KeyCode modifier = level ? XKeysymToKeycode(display_, modifiers[level])
                                                   : static_cast<KeyCode>(0);
                    if (modifier)
                        XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
                    XTestFakeKeyEvent(display_, static_cast<KeyCode>(code), True, CurrentTime);
                    XTestFakeKeyEvent(display_, static_cast<KeyCode>(code), False, CurrentTime);
                    if (modifier)
                        XTestFakeKeyEvent(display_, modifier, False, CurrentTime);
                    XSync(display_, False);
                    return true;
                }
        return false;
    }
    bool Press(const std::vector<KeySym> &keysyms) const {
        return std::all_of(keysyms.begin(), keysyms.end(), [&](KeySym k) { return Press(k); });
    }
    // Holds Shift while pressing the keys by their plain symbols, as a user types digits on
    // the French digit row.
    bool PressShifted(const std::vector<KeySym> &plain) const {
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        const bool pressed = Press(plain);
        XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        XSync(display_, False);
        return pressed;
    }

  private:
    Display *display_ = nullptr;
};

bool WaitForFocus(Display *d, ::Window window) {
    return WaitUntil([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == window;
    });
}

std::string IniLine(const Home &home, const std::string &key) {
    const auto ini = home.Read(kIniFile);
    if (!ini)
        return "nothing written";
    for (const std::string &line : Lines(*ini))
        if (line.rfind(key + "=", 0) == 0)
            return line;
    return "no " + key + " in " + *ini;
}

// The digit row's unshifted symbols are & é " ': Shift gives the digits, and the interval box
// takes them. The layout is set while the dialog shows, once a digit of the US one has shown in
// the box (and is taken back): the next key is the new layout's. (The box takes four digits.)
TEST(FrenchKeyboard, TheShiftedDigitRowTypesTheInterval) {
    XServer server(640, 480);
    ASSERT_TRUE(server.Ok());
    Home home;
    Display *d = server.X();
    Dialog dialog = OpenDialog(server, home, "french-digits");
    ASSERT_NE(dialog.window, 0u) << dialog.process->Log();
    const Point origin = Origin(d, dialog.window);
    Area box = ToPixels(kTemplateUnits, 55, 4, 22, 12);
    box.x += origin.x;
    box.y += origin.y;
    const Capture before = CaptureScreen(d, box);
    TypeText(d, "9");
    ASSERT_TRUE(WaitUntil([&] { return CaptureScreen(d, box).pixels != before.pixels; }));
    Keyboard french(server, home, "fr");
    ASSERT_TRUE(french.Ok()) << "setxkbmap fr failed";
    ASSERT_TRUE(french.Press(XK_BackSpace));
    ASSERT_TRUE(french.PressShifted({XK_ampersand, XK_eacute, XK_quotedbl, XK_apostrophe}));
    ASSERT_TRUE(french.Press(XK_Return));
    EXPECT_EQ(dialog.process->WaitExit(), 1) << dialog.process->Log();
    EXPECT_EQ(IniLine(home, "Speed"), "Speed=1234");
}

struct TypedPath {
    const char *what;
    std::vector<KeySym> keys; // after "c:\", as the French keyboard makes it
    std::string file;         // the file's name in Windows-1252, as the program names it
};

const TypedPath kTypedPaths[] = {
    {"a letter the US keyboard lacks",
     {XK_eacute, XK_t, XK_eacute, XK_period, XK_b, XK_m, XK_p},
     "\xe9t\xe9.bmp"},
    {"a dead key's accent on the next letter",
     {XK_dead_circumflex, XK_e, XK_period, XK_b, XK_m, XK_p},
     "\xea.bmp"},
    {"a dead key's accent before a letter it cannot go on",
     {XK_dead_circumflex, XK_x, XK_period, XK_b, XK_m, XK_p},
     "^x.bmp"},
};

// The Open dialog's name box takes a path typed on the French keyboard, the drive's colon
// unshifted and the backslash with AltGr; OK in the settings then writes the file picked.
TEST(FrenchKeyboard, TypesAPathIntoTheOpenDialog) {
    XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    Home home;
    Keyboard french(server, home, "fr");
    ASSERT_TRUE(french.Ok()) << "setxkbmap fr failed";
    Display *d = server.X();
    for (const TypedPath &path : kTypedPaths) {
        SCOPED_TRACE(path.what);
        home.Write(path.file, "BM");
        Dialog settings = OpenDialog(server, home, "french-path");
        ASSERT_NE(settings.window, 0u) << settings.process->Log();
        const pid_t pid = settings.process->Pid();
        // From the interval box, Tab goes through OK, Cancel and Wave File to Bitmap File.
        ASSERT_TRUE(french.Press({XK_Tab, XK_Tab, XK_Tab, XK_Tab, XK_space}));
        const ::Window open = WaitForWindow(d, kDialogClass, "Open", pid);
        ASSERT_NE(open, 0u) << settings.process->Log();
        ASSERT_TRUE(WaitForFocus(d, open));
        // Over the name box's text.
        ASSERT_TRUE(french.Press(XK_Home));
        ASSERT_TRUE(french.PressShifted({XK_End}));
        ASSERT_TRUE(french.Press({XK_c, XK_colon, XK_backslash}));
        ASSERT_TRUE(french.Press(path.keys));
        ASSERT_TRUE(french.Press(XK_Return));
        ASSERT_TRUE(WaitUntil([&] { return !Describe(d, open).viewable; }))
            << settings.process->Log();
        ASSERT_TRUE(WaitForFocus(d, settings.window));
        // Back from Bitmap File through Wave File and Cancel to OK.
        ASSERT_TRUE(french.PressShifted({XK_Tab, XK_Tab, XK_Tab}));
        ASSERT_TRUE(french.Press(XK_Return));
        EXPECT_EQ(settings.process->WaitExit(), 1) << settings.process->Log();
        EXPECT_EQ(IniLine(home, "BitFile"), "BitFile=c:\\" + path.file);
    }
}

} // namespace
