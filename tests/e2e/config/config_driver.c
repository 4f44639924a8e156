/* The settings dialog of the real velmora.scr under the platform: the driver opens it with the
 * c tails and the empty tail, checks its controls from outside, types an interval into the
 * box (WM_SETTEXT: the platform does not pass another process's GetWindowText on to the
 * box), presses OK, Cancel or Esc, and reads velmora.ini in the Windows directory.
 *
 *   config_driver.exe SAVER.scr */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "helpers.h"
#include "profile_cases.h"

#define DIALOG_CLASS "#32770"
#define CAPTION "Velmora Screen Saver"

static const char *Saver;

/* ---- the INI file ----------------------------------------------------------------------- */

static void IniPath(char *path, size_t size) {
    char dir[MAX_PATH];
    /* The profile functions put a file named without a path in the Windows directory, so the
       driver has to look there too. */
    GetWindowsDirectoryA(dir, sizeof dir);
    snprintf(path, size, "%s\\velmora.ini", dir);
}

static void WriteIniBytes(const char *bytes, size_t length) {
    char path[MAX_PATH];
    FILE *f;
    IniPath(path, sizeof path);
    /* Deleting first means that null bytes leave no file at all, the state in which the saver
       falls back on its defaults. */
    DeleteFileA(path);
    /* Binary mode and an explicit length put the bytes on disk unchanged, including line ends and
       zero bytes. */
    if (bytes && (f = fopen(path, "wb")) != NULL) {
        fwrite(bytes, 1, length, f);
        fclose(f);
    }
}

static void WriteIni(const char *text) {
    WriteIniBytes(text, text ? strlen(text) : 0);
}

/* The file's bytes, or an empty text when there is none. */
static void ReadIni(char *text, size_t size) {
    char path[MAX_PATH];
    FILE *f;
    size_t n = 0;
    IniPath(path, sizeof path);
    if ((f = fopen(path, "rb")) != NULL) {
        /* One byte is kept back for the terminator, so a longer file is cut at size - 1. A file
           that cannot be opened leaves n at 0 and gives an empty text. */
        n = fread(text, 1, size - 1, f);
        fclose(f);
    }
    text[n] = 0;
}

/* The file's lines without their line ends; gives how many. */
static int IniLines(char lines[][128], int most) {
    static char text[4096];
    char *p;
    int n = 0;
    ReadIni(text, sizeof text);
    /* CR LF counts as one line end, and an empty line is still a line: "a\r\n\r\nb" gives "a", ""
       and "b". A line end at the close of the file adds no further line. Lines are cut at 127
       characters. */
    for (p = text; *p && n < most;) {
        size_t len = strcspn(p, "\r\n");
        snprintf(lines[n++], 128, "%.*s", (int)len, p);
        p += len;
        if (*p == '\r')
            p++;
        if (*p == '\n')
            p++;
    }
    return n;
}

/* The value of a key, or NULL when the file lacks it. */
static const char *IniValue(const char *key) {
    /* The result of IniValue points into this static array, so it holds until the next call. */
    static char lines[16][128];
    int n = IniLines(lines, 16), i;
    size_t k = strlen(key);
    /* Asking for '=' right after the key keeps a longer name with the same beginning from
       matching. Sections are not looked at, and the first match wins. */
    for (i = 0; i < n; i++)
        if (strncmp(lines[i], key, k) == 0 && lines[i][k] == '=')
            return lines[i] + k + 1;
    return NULL;
}

/* ---- the saver process and its dialog ----------------------------------------------------- */

struct Run {
    struct SaverRun process;
    HWND dialog;
};

/* Starts the saver with the tail and waits for its dialog. */
static int OpenDialog(struct Scenario *s, struct Run *run, const char *tail) {
    run->dialog = NULL;
    if (!Expect(s, StartSaver(&run->process, Saver, tail), "cannot start %s", Saver))
        return 0;
    run->dialog = WaitForProcessWindow(&run->process, DIALOG_CLASS, APPEAR_MS);
    return Expect(s, run->dialog != NULL, "no dialog appeared");
}

static void ControlText(HWND control, char *text, int size) {
    /* Cleared first, so a control that does not answer within five seconds reads as empty and not
       as leftover text. */
    text[0] = 0;
    SendMessageTimeoutA(control, WM_GETTEXT, (WPARAM)size, (LPARAM)text, SMTO_ABORTIFHUNG, 5000,
                        NULL);
}

static void SetControlText(HWND dialog, int id, const char *text) {
    SendMessageTimeoutA(GetDlgItem(dialog, id), WM_SETTEXT, 0, (LPARAM)text, SMTO_ABORTIFHUNG, 5000,
                        NULL);
}

/* ---- the checks ---------------------------------------------------------------------------- */

struct ControlRow {
    int id;
    const char *cls;
    const char *text;
    int x, y, cx, cy; /* dialog units */
    DWORD style;      /* as the template gives it */
};

/* An edit box turns the WS_BORDER of its template into the sunken client edge. */
static DWORD ShownStyle(const struct ControlRow *row, DWORD *exstyle) {
    *exstyle = 0;
    /* For the path boxes 0x50810080 loses WS_BORDER (0x00800000) and becomes 0x50010080, while
       WS_EX_CLIENTEDGE is expected in the extended style. */
    if (strcmp(row->cls, "Edit") == 0 && (row->style & WS_BORDER)) {
        *exstyle = WS_EX_CLIENTEDGE;
        return row->style & ~(DWORD)WS_BORDER;
    }
    return row->style;
}

/* The rows stand in template order, because CheckControls pairs them with the children by
   position. The texts are compared letter for letter, spelling included, and those of the edit
   boxes are the defaults shown when no INI file exists. */
static const struct ControlRow Rows[] = {
    {767, "Static", "&Time interval:", 5, 6, 47, 8, 0x50000000},
    {101, "Edit", "500", 55, 4, 22, 12, 0x50810000},
    {4, "Static", "ms    betwen movement", 80, 5, 75, 10, 0x50000000},
    {1, "Button", "OK", 110, 30, 44, 16, 0x50030001},
    {2, "Button", "Cancel", 110, 60, 45, 16, 0x50010000},
    {1007, "Button", "Wave File", 5, 57, 44, 14, 0x50010000},
    {1008, "Button", "Bitmap File", 6, 22, 45, 14, 0x50010000},
    {1013, "Edit", "Velmply.wav", 5, 74, 86, 13, 0x50810080},
    {1014, "Edit", "Velmora.bmp", 5, 39, 85, 13, 0x50810080},
    {1009, "Button", "Play", 51, 57, 32, 14, 0x50010000},
};

/* MapDialogRect refuses another process's dialog: the base units are worked out from the
 * dialog's client size (167 x 95 units) and each control's place is compared within the
 * rounding of that estimate. */
static int Near(int actual, int units, double pixels_per_unit) {
    /* Adding 0.5 rounds to the nearest pixel. At 2.0 pixels per unit a width of 47 units gives 94,
       so 92 to 96 pass. */
    return abs(actual - (int)(units * pixels_per_unit + 0.5)) <= 2;
}

static void CheckControls(struct Scenario *s, HWND dialog) {
    RECT client;
    POINT origin = {0, 0};
    double px, py;
    HWND child;
    int i = 0;
    char text[128];
    DWORD style, exstyle;

    ControlText(dialog, text, sizeof text);
    Expect(s, strcmp(text, CAPTION) == 0, "caption \"%s\"", text);
    /* The mask holds WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU, DS_MODALFRAME and DS_SETFONT.
       All of them must be set, and other bits may be. */
    Expect(s, ((DWORD)GetWindowLongA(dialog, GWL_STYLE) & 0x90C800C0u) == 0x90C800C0u,
           "dialog style %08lx", (unsigned long)GetWindowLongA(dialog, GWL_STYLE));
    GetClientRect(dialog, &client);
    /* GetWindowRect answers in screen coordinates, so the client origin is needed there too, to
       subtract it from each control's place. */
    ClientToScreen(dialog, &origin);
    px = client.right / 167.0;
    py = client.bottom / 95.0;
    /* The children in z-order are the template's order, which is also the tab order. */
    for (child = GetWindow(dialog, GW_CHILD); child && i < 10 && !s->why[0];
         child = GetWindow(child, GW_HWNDNEXT), i++) {
        const struct ControlRow *row = &Rows[i];
        char cls[64];
        RECT r;
        Expect(s, GetDlgCtrlID(child) == row->id, "control %d has id %d, not %d", i + 1,
               GetDlgCtrlID(child), row->id);
        GetClassNameA(child, cls, sizeof cls);
        Expect(s, lstrcmpiA(cls, row->cls) == 0, "control %d is a %s", row->id, cls);
        ControlText(child, text, sizeof text);
        Expect(s, strcmp(text, row->text) == 0, "control %d shows \"%s\"", row->id, text);
        style = ShownStyle(row, &exstyle);
        Expect(s, (DWORD)GetWindowLongA(child, GWL_STYLE) == style, "control %d style %08lx",
               row->id, (unsigned long)GetWindowLongA(child, GWL_STYLE));
        /* The dialog manager gives its controls WS_EX_NOPARENTNOTIFY by itself, so that bit is
           left out of the comparison. */
        Expect(s,
               ((DWORD)GetWindowLongA(child, GWL_EXSTYLE) & ~(DWORD)WS_EX_NOPARENTNOTIFY) ==
                   exstyle,
               "control %d extended style %08lx", row->id,
               (unsigned long)GetWindowLongA(child, GWL_EXSTYLE));
        GetWindowRect(child, &r);
        Expect(s,
               Near(r.left - origin.x, row->x, px) && Near(r.top - origin.y, row->y, py) &&
                   Near(r.right - r.left, row->cx, px) && Near(r.bottom - r.top, row->cy, py),
               "control %d at %ld,%ld size %ldx%ld", row->id, r.left - origin.x, r.top - origin.y,
               r.right - r.left, r.bottom - r.top);
    }
    /* Ten rows passed and no child left means exactly ten controls. A child left over is reported
       as 11, however many follow it. */
    Expect(s, i == 10 && child == NULL, "the dialog has %d controls", child ? i + 1 : i);
}

/* Speed is the number typed by the scenario. The other values are the defaults, which OK writes
   out although no file existed before. */
static const char *const DefaultLines[5] = {"[Velmora Screen Saver]", "Speed=1234", "Sound=1",
                                            "WavFile=c:\\Program Files\\Velmora\\Velmply.wav",
                                            "BitFile=c:\\Program Files\\Velmora\\Velmora.bmp"};

/* Opens the dialog for the tail, checks it, types 1234 and presses OK. */
static void OpenCheckAndSave(const char *tail) {
    struct Scenario s;
    struct Run run;
    char lines[8][128];
    int n, i;

    ScenarioBegin(&s, "\"%s\" opens the dialog; OK writes the five lines", tail);
    WriteIni(NULL);
    if (OpenDialog(&s, &run, tail)) {
        CheckControls(&s, run.dialog);
        SetControlText(run.dialog, 101, "1234");
        PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     (LPARAM)GetDlgItem(run.dialog, IDOK));
        ExpectExitCode(&s, &run.process, 1);
        n = IniLines(lines, 8);
        Expect(&s, n == 5, "velmora.ini has %d lines", n);
        for (i = 0; i < n && i < 5; i++)
            Expect(&s, strcmp(lines[i], DefaultLines[i]) == 0, "line %d is \"%s\"", i + 1,
                   lines[i]);
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

/* Cancel and Esc end with 0 and leave the stored file as it was. */
static void LeavesTheFileAlone(const char *how) {
    static const char stored[] = "[Velmora Screen Saver]\r\nSpeed=20\r\nBitFile=c:\\a.bmp\r\n";
    struct Scenario s;
    struct Run run;
    char text[512];

    ScenarioBegin(&s, "%s writes nothing", how);
    WriteIni(stored);
    if (OpenDialog(&s, &run, "/c")) {
        SetControlText(run.dialog, 101, "99");
        if (strcmp(how, "Esc") == 0)
            /* Through the dialog's own loop, as a key pressed in the interval box. */
            PostMessageA(GetDlgItem(run.dialog, 101), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        else
            PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         (LPARAM)GetDlgItem(run.dialog, IDCANCEL));
        ExpectCleanExit(&s, &run.process);
        ReadIni(text, sizeof text);
        Expect(&s, strcmp(text, stored) == 0, "velmora.ini changed to \"%s\"", text);
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

/* What OK saves from the interval box and from the stored wave path. */
static void Saves(const char *stored, const char *interval, const char *key, const char *value) {
    struct Scenario s;
    struct Run run;
    const char *saved;

    ScenarioBegin(&s, "interval \"%s\" with %s saves %s=%s", interval,
                  stored ? "an empty WavFile" : "no file", key, value);
    WriteIni(stored);
    if (OpenDialog(&s, &run, "/c")) {
        SetControlText(run.dialog, 101, interval);
        PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     (LPARAM)GetDlgItem(run.dialog, IDOK));
        ExpectExitCode(&s, &run.process, 1);
        saved = IniValue(key);
        Expect(&s, saved && strcmp(saved, value) == 0, "%s=%s", key, saved ? saved : "(none)");
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

/* A file edited by hand: the dialog shows the interval and the picture's name the platform
 * reads from it, as the host's dialog tests expect of the runtime. Cancel ends it. */
static void ShowsHandEdited(const struct ProfileDialogCase *c) {
    struct Scenario s;
    struct Run run;
    char interval[64], picture[MAX_PATH];

    ScenarioBegin(&s, "a file with %s shows interval %s and picture %s", c->what, c->interval,
                  c->picture);
    WriteIniBytes(c->content, c->length);
    if (OpenDialog(&s, &run, "/c")) {
        ControlText(GetDlgItem(run.dialog, 101), interval, sizeof interval);
        ControlText(GetDlgItem(run.dialog, 1014), picture, sizeof picture);
        Expect(&s, strcmp(interval, c->interval) == 0, "the interval box shows \"%s\"", interval);
        Expect(&s, strcmp(picture, c->picture) == 0, "the picture box shows \"%s\"", picture);
        PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     (LPARAM)GetDlgItem(run.dialog, IDCANCEL));
        ExpectCleanExit(&s, &run.process);
    }
    EndRun(&run.process);
    ScenarioEnd(&s);
}

int main(int argc, char **argv) {
    size_t i;

    if (argc < 2) {
        fprintf(stderr, "usage: config_driver SAVER.scr\n");
        return 2;
    }
    Saver = argv[1];
    OpenCheckAndSave("/c");
    OpenCheckAndSave("/c:1234");
    OpenCheckAndSave("");
    LeavesTheFileAlone("Cancel");
    LeavesTheFileAlone("Esc");
    Saves(NULL, "abc", "Speed", "0");
    Saves(NULL, "", "Speed", "0");
    Saves("[Velmora Screen Saver]\r\nWavFile=\r\n", "500", "Sound", "0");
    for (i = 0; i < sizeof ProfileDialogCases / sizeof ProfileDialogCases[0]; i++)
        ShowsHandEdited(&ProfileDialogCases[i]);
    return ReportSummary();
}
