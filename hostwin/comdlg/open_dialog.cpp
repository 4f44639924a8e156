/*
 * Runs a modal file-open dialog built from a template in the embedded resources and returns the
 * chosen DOS path with its filter number. One Session, living on the stack of RunOpenDialog, holds
 * the current folder, pattern and result; the dialog procedure reaches it through DWLP_USER. Each
 * user action changes the Session first and then redraws the lists from it. Accept decides whether
 * the name box holds a pattern, a folder or a file, and only a file ends the dialog with a result.
 */
#include "open_dialog.h"

#include "resources/comdlg_ids.h"
#include "core/text.h"
#include "kernel/dos_path.h"
#include "kernel/resources_image.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>

extern const unsigned char hostwin_comdlg_resources[];
extern const std::size_t hostwin_comdlg_resources_size;

namespace hostwin::comdlg {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kDialogType = 5; // RT_DIALOG
// The most directory entries one refill looks at, counting those that are then not listed.
constexpr std::size_t kMaxEntries = 10000;

// The two pointers borrow what the caller of RunOpenDialog passed in, which must stay alive until
// the dialog ends.
struct Session {
    const OPENFILENAMEA *ofn = nullptr;
    // Labels and patterns alternate: pair n has its label at 2n and its pattern at 2n + 1.
    const std::vector<std::string> *filters = nullptr;
    int filter = 0;      // the pair shown in the file-type list
    std::string pattern; // what the file list shows now
    std::string folder;  // DOS, ending without a separator unless a root ("z:\")
    // Stays empty until Accept takes a file, so a cancelled dialog gives no path.
    std::optional<DialogChoice> choice;
};

// Gives the bytes of the dialog template with the id IDD_OPEN_FILE, or nothing when the embedded
// resources hold none.
std::optional<std::span<const std::byte>> Template() {
    const std::span<const std::byte> image(
        reinterpret_cast<const std::byte *>(hostwin_comdlg_resources),
        hostwin_comdlg_resources_size);
    for (const auto &entry : resources::image::Parse(image))
        if (resources::image::Matches(entry.type, kDialogType) &&
            resources::image::Matches(entry.name, static_cast<std::uint16_t>(IDD_OPEN_FILE)))
            return entry.data;
    return std::nullopt;
}

// Matches the whole name, ignoring ASCII case. A '*' tries each possible length for the text it
// stands for, the empty one included: for "*.txt" and "a.txt" the rest ".txt" fails at offset 0
// and matches at offset 1. A '?' takes exactly one character, so it fails at the end of the name.
bool Wildcard(std::string_view name, std::string_view pattern) {
    if (pattern.empty())
        return name.empty();
    if (pattern[0] == '*') {
        for (std::size_t i = 0; i <= name.size(); ++i)
            if (Wildcard(name.substr(i), pattern.substr(1)))
                return true;
        return false;
    }
    if (name.empty())
        return false;
    if (pattern[0] != '?' && core::AsciiLower(pattern[0]) != core::AsciiLower(name[0]))
        return false;
    return Wildcard(name.substr(1), pattern.substr(1));
}

// Linux names may hold characters no DOS path can: such an entry would name another file once
// joined to its folder, so it is not listed.
bool DosName(const std::string &name) {
    for (unsigned char c : name)
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c))
            return false;
    return !name.empty();
}

bool IsRoot(const std::string &folder) {
    return folder.size() == 3 && folder[1] == ':';
}

// A root already ends in its backslash, so none is added: "z:\" and "a" give "z:\a", while "z:\a"
// and "b" give "z:\a\b".
std::string Join(const std::string &folder, std::string_view name) {
    return IsRoot(folder) ? folder + std::string(name) : folder + "\\" + std::string(name);
}

// A root is its own parent. "z:\a\b" is cut at 4 and gives "z:\a"; "z:\a" is cut at 2 and must
// keep that backslash to give the root "z:\" rather than "z:".
std::string Parent(const std::string &folder) {
    if (IsRoot(folder))
        return folder;
    const std::size_t cut = folder.find_last_of('\\');
    if (cut == std::string::npos || cut < 2)
        return folder;
    return cut == 2 ? folder.substr(0, 3) : folder.substr(0, cut);
}

bool IsFolder(const std::string &dos) {
    const DWORD a = GetFileAttributesA(dos.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it has to be ruled out
    // before that bit is tested.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder to start in: the one asked for, else the working directory on drive z:.
std::string StartFolder(const OPENFILENAMEA &ofn) {
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir && IsFolder(ofn.lpstrInitialDir)) {
        std::string f = ofn.lpstrInitialDir;
        // Trailing separators go, to keep the form Session::folder needs, but the one of a root
        // stays: the loop stops at three characters.
        while (f.size() > 3 && (f.back() == '\\' || f.back() == '/'))
            f.pop_back();
        return f;
    }
    // With an error code the call does not throw when the working directory is gone; the dialog
    // then starts at the root of z:.
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    std::string f = "z:\\";
    if (error)
        return f;
    // The relative path leaves out the leading slash, so "/home/me" becomes "z:\home\me".
    for (const auto &part : cwd.relative_path())
        if (!part.empty())
            f = Join(f, part.string());
    return f;
}

// Rebuilds both lists from the session's folder and pattern, so both must be set before the call.
// The lists are emptied first: a folder that cannot be read shows no entries of its own, not those
// of the folder before it.
void Refill(HWND dialog, Session &s) {
    SendDlgItemMessageA(dialog, IDC_FILES, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, IDC_FOLDERS, LB_RESETCONTENT, 0, 0);
    SetDlgItemTextA(dialog, IDC_FOLDER, s.folder.c_str());
    const auto resolved = kernel::dos::Resolve(s.folder);
    // OpenSelectedFolder knows this entry by its text and goes to the parent; a root has none to
    // offer.
    if (!IsRoot(s.folder))
        SendDlgItemMessageA(dialog, IDC_FOLDERS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    if (!resolved.Refused() && resolved.found == kernel::dos::Found::All) {
        std::error_code error;
        std::size_t seen = 0;
        // Opening and advancing both report through the error code, so a folder that fails part
        // way keeps the entries already listed.
        for (fs::directory_iterator it(resolved.linux_path, error), end; !error && it != end;
             it.increment(error)) {
            if (++seen > kMaxEntries)
                break;
            const std::string name = it->path().filename().string();
            if (!DosName(name))
                continue;
            // An error of its own keeps one entry whose kind cannot be read from ending the whole
            // loop; such an entry is treated as a file. Folders are listed whatever the pattern.
            std::error_code kind_error;
            if (it->is_directory(kind_error))
                SendDlgItemMessageA(dialog, IDC_FOLDERS, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(name.c_str()));
            else if (MatchesPatterns(name, s.pattern))
                SendDlgItemMessageA(dialog, IDC_FILES, LB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
}

void ShowFilter(HWND dialog, Session &s) {
    const auto &f = *s.filters;
    // Filter 0 reads its pattern at index 1, filter 1 at index 3. With no such pair, as with an
    // empty filter list, all files are shown.
    const std::size_t at = static_cast<std::size_t>(s.filter) * 2 + 1;
    s.pattern = at < f.size() ? f[at] : "*.*";
    SetDlgItemTextA(dialog, IDC_FILE_NAME, s.pattern.c_str());
}

// The folder must already be in the form Session::folder keeps. The name box goes back to the
// pattern, since a name left there would belong to the folder just left.
void OpenFolder(HWND dialog, Session &s, const std::string &folder) {
    s.folder = folder;
    Refill(dialog, s);
    SetDlgItemTextA(dialog, IDC_FILE_NAME, s.pattern.c_str());
}

// The caller passes the length and text messages, so this serves list boxes and combo boxes alike.
// An index without an item makes the length negative and gives an empty text.
std::string ItemText(HWND list, int index, UINT get_len, UINT get_text) {
    const LRESULT n = SendMessageA(list, get_len, index, 0);
    if (n < 0)
        return {};
    // The control also writes a terminating NUL, so the buffer has one byte more than the text,
    // cut off again afterwards.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(list, get_text, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

void OpenSelectedFolder(HWND dialog, Session &s) {
    HWND list = GetDlgItem(dialog, IDC_FOLDERS);
    const int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    if (sel < 0)
        return;
    const std::string name = ItemText(list, sel, LB_GETTEXTLEN, LB_GETTEXT);
    OpenFolder(dialog, s, name == ".." ? Parent(s.folder) : Join(s.folder, name));
}

// OK, Enter or a double click on a file: the name box says what to do.
void Accept(HWND dialog, Session &s) {
    HWND focus = GetFocus();
    // With the focus in the folder list, OK or Enter opens the folder selected there, and the name
    // box is not read.
    if (focus == GetDlgItem(dialog, IDC_FOLDERS)) {
        OpenSelectedFolder(dialog, s);
        return;
    }
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, IDC_FILE_NAME, text, sizeof text);
    std::string name = text;
    if (name.empty())
        return;
    // A typed pattern filters the list in place of the chosen file type's, until another type is
    // chosen. The dialog stays open.
    if (name.find_first_of("*?") != std::string::npos) {
        s.pattern = name;
        Refill(dialog, s);
        return;
    }
    const bool absolute = (name.size() >= 2 && name[1] == ':') || name[0] == '\\';
    std::string full = absolute ? name : Join(s.folder, name);
    // A name starting with a backslash counts from the root of the current drive: "\docs" typed in
    // "z:\a" gives "z:\docs".
    if (absolute && name[0] == '\\')
        full = s.folder.substr(0, 2) + name;
    if (IsFolder(full)) {
        // A folder typed as "z:\a\" is stored as "z:\a", so that Join does not double the
        // backslash; a root keeps its own.
        while (full.size() > 3 && full.back() == '\\')
            full.pop_back();
        OpenFolder(dialog, s, full);
        return;
    }
    // Without this flag a name that does not exist is accepted as it stands. With it the user is
    // told and can correct the name, as the dialog is not ended.
    if ((s.ofn->Flags & OFN_FILEMUSTEXIST) &&
        GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::string message = full + "\nFile not found.\nPlease verify the correct "
                                           "file name was given.";
        MessageBoxA(dialog, message.c_str(), "Open", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The filter number is given back counting from 1, as nFilterIndex does: the first pair, 0
    // here, becomes 1.
    s.choice = DialogChoice{full, static_cast<DWORD>(s.filter + 1)};
    EndDialog(dialog, IDOK);
}

void ChooseType(HWND dialog, Session &s) {
    const int chosen =
        static_cast<int>(SendDlgItemMessageA(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0));
    // Negative means nothing is selected. An unchanged type is left alone because one choice can
    // bring both a selection and a close-up notice, and a second refill would be wasted.
    if (chosen < 0 || chosen == s.filter)
        return;
    s.filter = chosen;
    ShowFilter(dialog, s);
    Refill(dialog, s);
}

void ChooseDrive(HWND dialog, Session &s) {
    HWND drives = GetDlgItem(dialog, IDC_DRIVES);
    const int sel = static_cast<int>(SendMessageA(drives, CB_GETCURSEL, 0, 0));
    const std::string drive = ItemText(drives, sel, CB_GETLBTEXTLEN, CB_GETLBTEXT);
    // Without a selection the text is empty and fails the size test. Choosing the drive already
    // shown does nothing; otherwise it would throw the user back from the current folder to the
    // root.
    if (drive.size() == 2 && !core::EqualsNoCase(drive, s.folder.substr(0, 2)))
        OpenFolder(dialog, s, drive + "\\");
}

void FillDrives(HWND dialog, const Session &s) {
    HWND drives = GetDlgItem(dialog, IDC_DRIVES);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        // c: and z: are listed without a check; any other letter needs a root that is a folder.
        if (letter != 'c' && letter != 'z' && !IsFolder(root))
            continue;
        const std::string label = std::string(1, letter) + ":";
        SendMessageA(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    const std::string current = core::LowerCopy(s.folder.substr(0, 2));
    // The search starts before the first item with -1, so every label is looked at.
    SendMessageA(drives, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(current.c_str()));
}

INT_PTR CALLBACK OpenProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null until WM_INITDIALOG has stored the session, as a dialog can get messages before that
    // one.
    auto *s = reinterpret_cast<Session *>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        s = reinterpret_cast<Session *>(lparam);
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        if (s->ofn->lpstrTitle)
            SetWindowTextA(dialog, s->ofn->lpstrTitle);
        const auto &f = *s->filters;
        // A label left without its pattern at the end of the list is not shown, which keeps the
        // list's indexes equal to the pair numbers.
        for (std::size_t i = 0; i + 1 < f.size(); i += 2)
            SendDlgItemMessageA(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(f[i].c_str()));
        const int pairs = static_cast<int>(f.size() / 2);
        const int asked = static_cast<int>(s->ofn->nFilterIndex);
        // nFilterIndex counts from 1; zero or a number beyond the last pair selects the first.
        s->filter = asked >= 1 && asked <= pairs ? asked - 1 : 0;
        SendDlgItemMessageA(dialog, IDC_FILE_TYPES, CB_SETCURSEL, s->filter, 0);
        s->folder = StartFolder(*s->ofn);
        // A name given with its folder opens that folder and shows the name alone.
        std::string name =
            s->ofn->lpstrFile ? std::string(s->ofn->lpstrFile, strnlen(s->ofn->lpstrFile, MAX_PATH))
                              : std::string();
        if (const std::size_t cut = name.find_last_of("\\/:"); cut != std::string::npos) {
            // A colon belongs to the folder, a separator does not: "z:\a\x.txt" gives "z:\a",
            // while "c:x.txt" gives "c:", which then becomes the root "c:\".
            std::string folder = name.substr(0, cut + (name[cut] == ':' ? 1 : 0));
            if (folder.size() == 2 && folder[1] == ':')
                folder += '\\';
            // If that folder does not exist, the name stays whole in the box and the starting
            // folder is kept.
            if (IsFolder(folder)) {
                while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
                    folder.pop_back();
                s->folder = folder;
                name = name.substr(cut + 1);
            }
        }
        // The order matters: ShowFilter sets the pattern Refill filters by and writes it to the
        // name box, so the caller's name has to go in after it.
        ShowFilter(dialog, *s);
        Refill(dialog, *s);
        FillDrives(dialog, *s);
        if (!name.empty())
            SetDlgItemTextA(dialog, IDC_FILE_NAME, name.c_str());
        return TRUE;
    }
    case WM_COMMAND: {
        // Commands that arrive before the session is stored have nothing to work on.
        if (!s)
            return FALSE;
        const WORD id = LOWORD(wparam), code = HIWORD(wparam);
        if (id == IDOK) {
            Accept(dialog, *s);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        } else if (id == IDC_FILES && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            // Selecting a file copies its name to the name box, which is where Accept takes it
            // from.
            HWND list = GetDlgItem(dialog, IDC_FILES);
            const int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
            if (sel >= 0)
                SetDlgItemTextA(dialog, IDC_FILE_NAME,
                                ItemText(list, sel, LB_GETTEXTLEN, LB_GETTEXT).c_str());
            if (code == LBN_DBLCLK && sel >= 0) {
                // Accept looks at the focus first, so it is moved to the box whose text is to be
                // taken.
                SetFocus(GetDlgItem(dialog, IDC_FILE_NAME));
                Accept(dialog, *s);
            }
        } else if (id == IDC_FOLDERS && code == LBN_DBLCLK) {
            OpenSelectedFolder(dialog, *s);
        } else if ((id == IDC_FILE_TYPES || id == IDC_DRIVES) &&
                   (code == CBN_SELCHANGE || code == CBN_CLOSEUP)) {
            // While a list shows, the keys walk through it: what it holds when it closes
            // counts.
            if (!SendDlgItemMessageA(dialog, id, CB_GETDROPPEDSTATE, 0, 0)) {
                if (id == IDC_FILE_TYPES)
                    ChooseType(dialog, *s);
                else
                    ChooseDrive(dialog, *s);
            }
        } else {
            return FALSE;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// Takes a list such as "*.txt; *.doc": the pieces are split at semicolons, spaces around them are
// dropped, and one match is enough. An empty piece matches nothing.
bool MatchesPatterns(std::string_view name, std::string_view patterns) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        if (end == std::string_view::npos)
            end = patterns.size();
        std::string_view p = patterns.substr(start, end - start);
        while (!p.empty() && p.front() == ' ')
            p.remove_prefix(1);
        while (!p.empty() && p.back() == ' ')
            p.remove_suffix(1);
        // "*.*" stands for all files, as on Windows. Wildcard alone would want a dot and leave out
        // a name like "readme".
        if (p == "*.*" ? true : (!p.empty() && Wildcard(name, p)))
            return true;
        start = end + 1;
    }
    return false;
}

// Blocks until the dialog ends, which is why the session can live on this stack. Gives nothing
// when the template is missing, the dialog cannot be made or the user cancels.
std::optional<DialogChoice> RunOpenDialog(const OPENFILENAMEA &ofn,
                                          const std::vector<std::string> &filters) {
    const auto bytes = Template();
    if (!bytes)
        return std::nullopt;
    Session session;
    session.ofn = &ofn;
    session.filters = &filters;
    const INT_PTR result =
        DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes->data()),
                                ofn.hwndOwner, OpenProc, reinterpret_cast<LPARAM>(&session));
    if (result != IDOK)
        return std::nullopt;
    return session.choice;
}

} // namespace hostwin::comdlg
