// velmora /c as a user meets it on a display, with or without a window manager: the dialog's
// window, typing into it, and the ways it ends.
#pragma once

#include "x11_fixture.h"

#include <X11/keysym.h>

#include <functional>

namespace x11_test {

inline const char *const kDialogTitle = "Velmora Screen Saver";
inline const char *const kDialogClass = "#32770";
inline const char *const kIniFile = "windows/velmora.ini";

// The dialog's lines as they are written: the interval, the sound, and the two default files.
inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

struct Dialog {
    std::unique_ptr<Process> process;
    ::Window window = 0;
};

// Starts the dialog and waits until it is shown with the keyboard.
inline Dialog OpenDialog(const XServer &server, const Home &home, const std::string &log) {
    Dialog dialog;
    dialog.process = Start(server, home, VELMORA_BINARY, {"/c"}, log);
    dialog.window = WaitForWindow(server.X(), kDialogClass, kDialogTitle, dialog.process->Pid());
    WaitUntil([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(server.X(), &focus, &revert);
        return focus == dialog.window;
    });
    return dialog;
}

// The window is managed (not kept out of the window manager's hands) and named.
inline void ExpectDialogWindow(Display *d, ::Window window) {
    ASSERT_NE(window, 0u) << "no dialog window";
    const WindowInfo info = Describe(d, window);
    EXPECT_EQ(info.name, kDialogTitle);
    EXPECT_EQ(info.net_name, kDialogTitle);
    EXPECT_FALSE(info.override_redirect);
    EXPECT_TRUE(info.viewable);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    EXPECT_EQ(focus, window) << "the dialog does not have the keyboard";
}

// Typing replaces the interval box's selected text; Tab moves on to OK, where a typed digit
// goes nowhere; Enter confirms: the file holds the typed interval and the defaults.
inline void ExpectTypingTabAndEnterWrite(const XServer &server, const Home &home) {
    Display *d = server.X();
    Dialog dialog = OpenDialog(server, home, "dialog-ok");
    ExpectDialogWindow(d, dialog.window);
    TypeText(d, "1234");
    PressKey(d, XK_Tab);
    TypeText(d, "9");
    PressKey(d, XK_Return);
    EXPECT_EQ(dialog.process->WaitExit(), 1) << dialog.process->Log();
    const auto ini = home.Read(kIniFile);
    ASSERT_TRUE(ini) << "nothing written";
    EXPECT_EQ(Lines(*ini),
              (std::vector<std::string>{"[Velmora Screen Saver]", "Speed=1234", "Sound=1",
                                        "WavFile=c:\\Program Files\\Velmora\\Velmply.wav",
                                        "BitFile=c:\\Program Files\\Velmora\\Velmora.bmp"}));
}

struct CancelWay {
    const char *what;
    std::function<void(Display *, ::Window)> cancel;
};

inline const CancelWay kCancelWays[] = {
    {"Esc", [](Display *d, ::Window) { PressKey(d, XK_Escape); }},
    {"the close box", [](Display *d, ::Window w) { SendCloseBox(d, w); }},
};

// Whatever was typed, Esc and the close box leave the file as it was.
inline void ExpectCancelWritesNothing(const XServer &server, const Home &home,
                                      const CancelWay &way) {
    const std::string stored = "[Velmora Screen Saver]\r\nSpeed=20\r\nBitFile=c:\\a.bmp\r\n";
    home.Write(kIniFile, stored);
    Display *d = server.X();
    Dialog dialog = OpenDialog(server, home, "dialog-cancel");
    ExpectDialogWindow(d, dialog.window);
    TypeText(d, "99");
    way.cancel(d, dialog.window);
    EXPECT_EQ(dialog.process->WaitExit(), 0) << dialog.process->Log();
    EXPECT_EQ(home.Read(kIniFile), stored);
}

} // namespace x11_test
