// GetOpenFileNameA. The user's choice comes from the Open dialog (comdlg/open_dialog.cpp), or
// from a test's script when it gave one (a path and the filter selected, or cancel), and is
// checked and written back as Windows does: the path must fit nMaxFile (else FNERR_BUFFERTOOSMALL
// with the size needed in the buffer's first two bytes), must exist with OFN_FILEMUSTEXIST, and
// nFilterIndex, nFileOffset and nFileExtension come back filled.
#include "open_file.h"

#include "open_dialog.h"

#include "core/journal.h"
#include "core/runtime.h"

#include <commdlg.h>

#include <cstring>
#include <optional>
#include <string>

namespace hostwin::comdlg {

namespace {

// The size of the Windows 95 record in 32-bit programs, which 32-bit code passes whatever its
// headers say.
constexpr DWORD kWindows95Size = 76;
constexpr std::size_t kMaxFilterBytes = 64 * 1024;
constexpr std::size_t kMaxFileBytes = 64 * 1024;

DWORD last_error = 0;

bool KnownSize(DWORD size) {
    return size == kWindows95Size || size == OPENFILENAME_SIZE_VERSION_400 ||
           size == sizeof(OPENFILENAMEA);
}

// The filter list: pairs of texts, each ended by a zero, the list by a second zero.
std::vector<std::string> Filters(LPCSTR list) {
    std::vector<std::string> out;
    if (!list)
        return out;
    std::size_t at = 0;
    while (at < kMaxFilterBytes && list[at] != '\0') {
        const std::size_t length = strnlen(list + at, kMaxFilterBytes - at);
        out.emplace_back(list + at, length);
        at += length + 1;
    }
    return out;
}

// Where the file name begins: after the last separator or drive colon, stepping over whole
// characters so a trail byte is never taken for one.
std::size_t NameOffset(const std::string &path) {
    std::size_t offset = 0;
    for (LPCSTR p = path.c_str(); *p; p = CharNextA(p)) {
        const std::size_t i = static_cast<std::size_t>(p - path.c_str());
        if (*p == '\\' || *p == '/' || (i == 1 && *p == ':'))
            offset = i + 1;
    }
    return offset;
}

std::size_t ExtensionOffset(const std::string &path, std::size_t name) {
    std::size_t dot = std::string::npos;
    for (LPCSTR p = path.c_str() + name; *p; p = CharNextA(p))
        if (*p == '.')
            dot = static_cast<std::size_t>(p - path.c_str());
    return dot == std::string::npos ? path.size() : dot + 1;
}

bool Exists(const std::string &path, bool directory) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return directory == ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

// The directory part up to the name, without its last separator unless it is a root.
bool DirectoryExists(const std::string &path, std::size_t name) {
    if (name == 0 || (name == 2 && path[1] == ':'))
        return true; // the current directory
    std::string directory = path.substr(0, name);
    const bool root = directory.size() == 1 || (directory.size() == 3 && directory[1] == ':');
    if (!root)
        directory.pop_back();
    return Exists(directory, true);
}

// The user's answer: the test's script when it has one, else the dialog itself.
std::optional<testing::OpenFileAnswer> Ask(const OPENFILENAMEA &ofn,
                                           const testing::OpenFileRequest &request) {
    auto &script = ScriptedAnswers();
    if (!script.empty()) {
        const testing::OpenFileAnswer answer = script.front();
        script.pop_front();
        return answer;
    }
    const auto choice = RunOpenDialog(ofn, request.filters);
    if (!choice)
        return std::nullopt;
    testing::OpenFileAnswer answer;
    answer.path = choice->path;
    answer.filter_index = choice->filter_index;
    return answer;
}

BOOL Choose(OPENFILENAMEA &ofn, testing::OpenFileRequest &request) {
    const auto asked = Ask(ofn, request);
    if (!asked || asked->cancel)
        return FALSE;
    const testing::OpenFileAnswer &answer = *asked;
    const std::string &path = answer.path;
    const std::size_t name = NameOffset(path);
    // The dialog does not close on a name that fails its checks; the user gave up on it.
    if ((ofn.Flags & OFN_FILEMUSTEXIST) && !Exists(path, false)) {
        request.refused = true;
        return FALSE;
    }
    if ((ofn.Flags & OFN_PATHMUSTEXIST) && !DirectoryExists(path, name)) {
        request.refused = true;
        return FALSE;
    }
    const std::size_t needed = path.size() + 1;
    if (needed > ofn.nMaxFile) {
        last_error = FNERR_BUFFERTOOSMALL;
        if (ofn.nMaxFile >= 2) {
            const WORD size = static_cast<WORD>(needed > 0xFFFF ? 0xFFFF : needed);
            ofn.lpstrFile[0] = static_cast<char>(size & 0xFF);
            ofn.lpstrFile[1] = static_cast<char>(size >> 8);
        }
        return FALSE;
    }
    std::memcpy(ofn.lpstrFile, path.c_str(), needed);
    const DWORD pairs = static_cast<DWORD>(request.filters.size() / 2);
    DWORD index = answer.filter_index ? answer.filter_index : ofn.nFilterIndex;
    if (index == 0 || index > pairs)
        index = pairs ? 1 : 0;
    ofn.nFilterIndex = index;
    ofn.nFileOffset = static_cast<WORD>(name);
    ofn.nFileExtension = static_cast<WORD>(ExtensionOffset(path, name));
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        const std::string title = path.substr(name);
        const std::size_t n = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
        std::memcpy(ofn.lpstrFileTitle, title.data(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    ofn.Flags &= ~static_cast<DWORD>(OFN_READONLY);
    return TRUE;
}

} // namespace

std::deque<testing::OpenFileAnswer> &ScriptedAnswers() {
    static auto *answers = new std::deque<testing::OpenFileAnswer>();
    return *answers;
}

std::vector<testing::OpenFileRequest> &Requests() {
    static auto *requests = new std::vector<testing::OpenFileRequest>();
    return *requests;
}

BOOL GetOpenFileName(LPOPENFILENAMEA ofn) {
    last_error = 0;
    if (!ofn) {
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!KnownSize(ofn->lStructSize)) {
        last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner)) {
        last_error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
        last_error = CDERR_NOHOOK;
        return FALSE;
    }
    testing::OpenFileRequest request;
    request.owner = ofn->hwndOwner;
    request.struct_size = ofn->lStructSize;
    request.filters = Filters(ofn->lpstrFilter);
    request.filter_index = ofn->nFilterIndex;
    request.file.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, std::min<std::size_t>(
                                                                    ofn->nMaxFile, kMaxFileBytes)));
    request.max_file = ofn->nMaxFile;
    request.flags = ofn->Flags;
    request.has_title = ofn->lpstrTitle != nullptr;
    request.has_initial_dir = ofn->lpstrInitialDir != nullptr;
    const BOOL chosen = Choose(*ofn, request);
    request.result = chosen;
    request.error = last_error;
    Requests().push_back(std::move(request));
    return chosen;
}

} // namespace hostwin::comdlg

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    using namespace hostwin;
    core::Init();
    const auto entry = core::JournalOpen("GetOpenFileNameA", {core::Arg(ofn)});
    const BOOL result = comdlg::GetOpenFileName(ofn);
    core::JournalClose(entry, "GetOpenFileNameA", core::Arg(result));
    return result;
}

DWORD WINAPI CommDlgExtendedError(void) {
    return hostwin::comdlg::last_error;
}
