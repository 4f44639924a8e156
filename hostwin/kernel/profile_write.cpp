// WritePrivateProfileStringA. A write never changes the file in place: the new content goes
// to a temporary file beside it, which is flushed to disk and then renamed over the old one,
// so a reader (or a crash) sees either the old file whole or the new one whole. Writers of
// one directory take turns through a lock on the directory.
#include "profile.h"

#include "core/file_faults.h"
#include "core/held_lock.h"
#include "core/private_files.h"
#include "core/runtime.h"
#include "core/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::kernel::profile {
namespace {

namespace fs = std::filesystem;

enum class Action { SetValue, DeleteKey, DeleteSection };

// One change to the old bytes: [from, to) becomes `text`.
struct Edit {
    std::uint64_t from;
    std::uint64_t to;
    std::string text;
};

struct Plan {
    std::vector<Edit> edits;
    std::uint64_t size = 0; // of the old file
};

// What the old file holds, as far as the change needs to know.
struct Survey {
    bool file_seen = false;
    std::string eol = "\r\n"; // the file's own line end, once one is seen
    bool eol_known = false;
    std::uint64_t size = 0;
    bool ends_with_newline = true;
    bool last_line_blank = true;
    bool have_section = false;
    std::uint64_t insert_at = 0; // after the first matching section's last entry
    bool insert_needs_eol = false;
    std::optional<Line> target; // the first entry of the key in the first section of the name
    std::string target_name;    // its name as the file spells it
    std::vector<std::pair<std::uint64_t, std::uint64_t>> removals; // whole lines or sections
    // The old file's bytes when the reading held all of them at once: the new file is then
    // made from them in memory, not read a second time piece by piece.
    std::optional<std::string> bytes;
};

// The old file through `reader`; null when there is none.
Survey Scan(LineReader *reader, Action action, std::string_view section, std::string_view key) {
    Survey s;
    if (!reader)
        return s;
    s.file_seen = true;
    Line line;
    bool inside = false;
    bool first_section_open = false; // still inside the first matching section
    bool deleting = false;           // inside a section that goes
    std::uint64_t section_start = 0;
    while (reader->Next(line)) {
        if (!s.eol_known && line.has_newline) {
            s.eol = line.crlf ? "\r\n" : line.cr ? "\r" : "\n";
            s.eol_known = true;
        }
        s.size = line.next;
        s.ends_with_newline = line.has_newline;
        s.last_line_blank = line.kind == LineKind::Blank;
        if (line.kind == LineKind::Section) {
            if (deleting) {
                s.removals.emplace_back(section_start, line.start);
                deleting = false;
            }
            first_section_open = false;
            inside = SameName(line.name, section);
            if (inside && !s.have_section) {
                s.have_section = true;
                first_section_open = true;
                s.insert_at = line.next;
                s.insert_needs_eol = !line.has_newline;
            }
            if (inside && action == Action::DeleteSection) {
                deleting = true;
                section_start = line.start;
            }
            continue;
        }
        if (!inside || line.kind != LineKind::Entry)
            continue;
        if (first_section_open) {
            s.insert_at = line.next;
            s.insert_needs_eol = !line.has_newline;
        }
        if (!SameName(line.name, key))
            continue;
        if (action == Action::DeleteKey)
            s.removals.emplace_back(line.start, line.next);
        else if (action == Action::SetValue && first_section_open && !s.target) {
            // Only the first section of the name is read back, so the value goes there.
            s.target = line;
            s.target_name = std::string(line.name);
        }
    }
    if (deleting)
        s.removals.emplace_back(section_start, s.size);
    if (const auto whole = reader->Whole(); whole && whole->size() == s.size)
        s.bytes.emplace(*whole);
    return s;
}

// A value that held a line end would split its line and read back as something else.
std::string_view OneLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

std::optional<Plan> MakePlan(const Survey &s, Action action, std::string_view section,
                             std::string_view key, std::string_view value) {
    Plan plan;
    plan.size = s.size;
    if (action != Action::SetValue) {
        if (s.removals.empty())
            return std::nullopt; // nothing to delete: the file stays as it is
        for (const auto &[from, to] : s.removals)
            plan.edits.push_back(Edit{from, to, {}});
        return plan;
    }
    const std::string entry = std::string(key) + "=" + std::string(OneLine(value));
    if (s.target) {
        plan.edits.push_back(Edit{s.target->start, s.target->content_end,
                                  s.target_name + "=" + std::string(OneLine(value))});
    } else if (s.have_section) {
        plan.edits.push_back(
            Edit{s.insert_at, s.insert_at, (s.insert_needs_eol ? s.eol : "") + entry + s.eol});
    } else {
        std::string text;
        if (s.size > 0 && !s.ends_with_newline)
            text += s.eol;
        if (s.size > 0 && !s.last_line_blank)
            text += s.eol; // a blank line between sections, as the system writes them
        text += "[" + std::string(section) + "]" + s.eol + entry + s.eol;
        plan.edits.push_back(Edit{s.size, s.size, text});
    }
    return plan;
}

// Copies old[from, to) to `out`, a bounded piece at a time.
bool CopyRange(int old_fd, int out, std::uint64_t from, std::uint64_t to) {
    if (from >= to)
        return true;
    std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(to - from, 64 * 1024)),
                       '\0');
    while (from < to) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(to - from, buffer.size()));
        const ssize_t n = core::ReadSomeAt(old_fd, buffer.data(), want, static_cast<off_t>(from));
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // the old file shrank under us
            return false;
        }
        if (!core::WriteAll(out, buffer.data(), static_cast<std::size_t>(n)))
            return false;
        from += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The new file's text from the old one's bytes held in memory.
std::string NewText(std::string_view old, const Plan &plan) {
    std::size_t length = old.size();
    for (const Edit &edit : plan.edits)
        length += edit.text.size();
    std::string text;
    text.reserve(length);
    // As CopyRange: a range that is empty or reversed copies nothing.
    const auto copy = [&](std::uint64_t from, std::uint64_t to) {
        to = std::min<std::uint64_t>(to, old.size());
        if (from < to)
            text.append(old.data() + from, static_cast<std::size_t>(to - from));
    };
    std::uint64_t at = 0;
    for (const Edit &edit : plan.edits) {
        copy(at, edit.from);
        text.append(edit.text);
        at = edit.to;
    }
    copy(at, old.size());
    return text;
}

// Writes the new file; from the old one's bytes in memory in one write, when they are there,
// and then `text` is what it wrote.
bool WriteNew(int old_fd, int out, const Plan &plan, const std::string *bytes,
              std::shared_ptr<const std::string> &text) {
    if (bytes && bytes->size() == plan.size) {
        text = std::make_shared<const std::string>(NewText(*bytes, plan));
        return core::WriteAll(out, text->data(), text->size());
    }
    if (old_fd < 0) {
        if (bytes) {
            errno = EIO; // the old text is not what was scanned: nothing may be lost
            return false;
        }
        // A new file: the edits alone.
        text = std::make_shared<const std::string>(NewText({}, plan));
        return core::WriteAll(out, text->data(), text->size());
    }
    std::uint64_t at = 0;
    for (const Edit &edit : plan.edits) {
        if (old_fd >= 0 && !CopyRange(old_fd, out, at, edit.from))
            return false;
        if (!core::WriteAll(out, edit.text.data(), edit.text.size()))
            return false;
        at = edit.to;
    }
    return old_fd < 0 || CopyRange(old_fd, out, at, plan.size);
}

constexpr DWORD kFollowLink = ~DWORD{0};
constexpr DWORD kNotThere = ~DWORD{1};

// The write to `target`, under the lock of its folder; kFollowLink when `target` turned out to
// be a link that may be followed, and kNotThere when it is missing and `must_exist` (it may be
// there under another spelling).
DWORD WriteLocked(const std::string &target, bool may_follow, bool must_exist, Action action,
                  std::string_view section, std::string_view key, std::string_view value) {
    // The folder and the name as plain strings: a path object would take itself apart again at
    // every step of every write.
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1);
    const std::string_view leaf = slash == std::string::npos
                                      ? std::string_view(target)
                                      : std::string_view(target).substr(slash + 1);
    const core::HeldLock held;
    const core::UniqueFd dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_fd.Valid())
        return dos::ErrorFromErrno(errno, dos::Found::PathMissing);
    core::Lock(dir_fd.Get(), LOCK_EX);

    struct stat old_st {};
    core::UniqueFd old_fd;
    std::shared_ptr<const std::string> kept; // the old file's text, as a read just saw it
    if (lstat(target.c_str(), &old_st) == 0) {
        if (S_ISLNK(old_st.st_mode) && may_follow)
            return kFollowLink;
        if (!S_ISREG(old_st.st_mode) || (old_st.st_mode & 0222) == 0)
            return ERROR_ACCESS_DENIED; // a directory, a device, or a read-only file
        kept = KeptText(target, old_st);
        if (!kept) {
            old_fd.Reset(open(target.c_str(), kReadFlags));
            if (!old_fd.Valid())
                return dos::ErrorFromErrno(errno, dos::Found::All);
        }
    } else if (errno != ENOENT) {
        return dos::ErrorFromErrno(errno, dos::Found::All);
    } else if (must_exist) {
        return kNotThere;
    } else if (action != Action::SetValue) {
        return 0; // nothing to delete from a file that is not there
    }

    std::optional<LineReader> reader;
    if (kept)
        reader.emplace(*kept);
    else if (old_fd.Valid())
        reader.emplace(old_fd.Get(),
                       static_cast<std::uint64_t>(std::max<off_t>(old_st.st_size, 0)));
    const Survey survey = Scan(reader ? &*reader : nullptr, action, section, key);
    struct stat scanned {};
    if (old_fd.Valid() && (fstat(old_fd.Get(), &scanned) != 0 ||
                           static_cast<std::uint64_t>(scanned.st_size) != survey.size))
        return ERROR_READ_FAULT; // not read to its end: writing now would cut the file
    const auto plan = MakePlan(survey, action, section, key, value);
    if (!plan)
        return 0;

    std::string temp = dir;
    if (temp.back() != '/')
        temp += '/';
    temp += '.';
    temp += leaf;
    temp += ".XXXXXX";
    const core::UniqueFd out(mkostemp(temp.data(), O_CLOEXEC));
    if (!out.Valid())
        return dos::ErrorFromErrno(errno, dos::Found::All);
    // A file replaced keeps its mode; a new one is private, as the settings in it may be.
    const bool replacing = old_fd.Valid() || kept; // read from the file, or from its text
    // The old bytes in memory: the kept text, which is the whole file, or what the scan held.
    const std::string *old_text = kept ? kept.get() : survey.bytes ? &*survey.bytes : nullptr;
    const mode_t mode = replacing ? (old_st.st_mode & 07777) : core::kPrivateFileMode;
    std::shared_ptr<const std::string> text;
    const bool written = !core::WriteFaultDue() &&
                         WriteNew(old_fd.Get(), out.Get(), *plan, old_text, text) &&
                         fchmod(out.Get(), mode) == 0 && fsync(out.Get()) == 0;
    const int write_error = errno;
    if (!written || rename(temp.c_str(), target.c_str()) != 0) {
        const int failure = written ? errno : write_error;
        unlink(temp.c_str());
        return dos::ErrorFromErrno(failure, dos::Found::All);
    }
    fsync(dir_fd.Get()); // the rename itself is on disk
    // The next read of the file finds what it holds without reading it.
    struct stat now {};
    if (text && stat(target.c_str(), &now) == 0)
        KeepText(target, now, std::move(text));
    return 0;
}

// The write to `target`, which was there when looked up or is to be made when `must_exist` is
// false; gives the Win32 error, or 0 (or kNotThere, as WriteLocked).
DWORD WriteTo(const std::string &target, bool found, bool must_exist, Action action,
              std::string_view section, std::string_view key, std::string_view value) {
    const DWORD error = WriteLocked(target, found, must_exist, action, section, key, value);
    if (error != kFollowLink)
        return error;
    // Through a link, the file it points to is the one to replace.
    std::error_code failure;
    const fs::path real = fs::canonical(target, failure);
    return WriteLocked(failure ? target : real.string(), false, false, action, section, key, value);
}

// The write itself; gives the Win32 error, or 0.
DWORD Write(LPCSTR file_name, Action action, std::string_view section, std::string_view key,
            std::string_view value) {
    // Most writes name a settings file in the Windows directory under its own spelling: the
    // write looks at the file under the folder's lock in any case, so it is not looked up first.
    // Only a file missing under that spelling needs the folder's names read.
    if (file_name)
        if (const std::string target = dos::InWindowsDirectory(file_name); !target.empty())
            if (const DWORD error = WriteTo(target, true, true, action, section, key, value);
                error != kNotThere)
                return error;
    const dos::Resolved file = FileFor(file_name);
    if (file.Refused())
        return file.error;
    if (file.found == dos::Found::PathMissing)
        return ERROR_PATH_NOT_FOUND;
    return WriteTo(file.linux_path, file.found == dos::Found::All, false, action, section, key,
                   value);
}

} // namespace
} // namespace hostwin::kernel::profile

using namespace hostwin::kernel;

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name) {
    hostwin::core::Init();
    if (!section) {
        // All three null asks to flush a cache; there is none, and that call gives FALSE.
        SetLastError(key || value ? ERROR_INVALID_PARAMETER : NO_ERROR);
        return FALSE;
    }
    const auto action = !key     ? profile::Action::DeleteSection
                        : !value ? profile::Action::DeleteKey
                                 : profile::Action::SetValue;
    const std::string_view section_name = profile::Trim(section);
    const std::string_view key_name = key ? profile::Trim(key) : std::string_view();
    const DWORD error = profile::Write(file_name, action, section_name, key_name,
                                       value ? std::string_view(value) : std::string_view());
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
