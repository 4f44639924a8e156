#include "kernel/profile.h"

#include "core/text.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::kernel::profile {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

void Classify(std::string_view text, Line &line) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    line.name = {};
    line.value = {};
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        line.kind = LineKind::Section;
        text.remove_prefix(1);
        line.name = Trim(text.substr(0, text.find(']')));
    } else if (const auto eq = text.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Entry;
        line.name = Trim(text.substr(0, eq));
        line.value = Trim(text.substr(eq + 1));
    } else {
        line.kind = LineKind::Other;
    }
}

} // namespace

dos::Resolved FileFor(LPCSTR name) {
    std::string_view file = name ? std::string_view(name) : std::string_view("win.ini");
    if (file.empty()) {
        dos::Resolved refused;
        refused.error = ERROR_PATH_NOT_FOUND;
        return refused;
    }
    if (file.find_first_of("\\/:") != std::string_view::npos)
        return dos::Resolve(file);
    dos::WindowsDirectory(); // made on first use
    return dos::Resolve(std::string(dos::kWindowsDirectoryName) + "\\" + std::string(file));
}

int OpenForReading(const dos::Resolved &file) {
    if (file.Refused() || file.found != dos::Found::All)
        return -1;
    // Non-blocking, so that a pipe put in the file's place cannot hang the caller.
    const int fd = open(file.linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

LineReader::LineReader(int fd) : fd_(fd), chunk_(kChunk, '\0') {
    text_.reserve(kLineCap);
}

bool LineReader::Fill() {
    offset_ += len_;
    pos_ = 0;
    len_ = 0;
    while (!eof_) {
        const ssize_t n = read(fd_, chunk_.data(), chunk_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            eof_ = true; // a failed read ends the file as far as anyone can tell
            return false;
        }
        len_ = static_cast<std::size_t>(n);
        return true;
    }
    return false;
}

bool LineReader::Next(Line &line) {
    if (pos_ >= len_ && !Fill())
        return false;
    text_.clear();
    line.start = offset_ + pos_;
    bool last_was_cr = false;
    for (;;) {
        if (pos_ >= len_ && !Fill()) {
            // The last line has no line end.
            line.content_end = offset_ + pos_;
            line.next = line.content_end;
            line.has_newline = false;
            line.crlf = false;
            break;
        }
        const char *begin = chunk_.data() + pos_;
        const void *found = std::memchr(begin, '\n', len_ - pos_);
        const std::size_t take =
            found ? static_cast<std::size_t>(static_cast<const char *>(found) - begin)
                  : len_ - pos_;
        if (take > 0) {
            last_was_cr = begin[take - 1] == '\r';
            const std::size_t room = kLineCap - text_.size();
            text_.append(begin, take < room ? take : room);
        }
        pos_ += take;
        if (found) {
            line.has_newline = true;
            line.crlf = last_was_cr;
            line.content_end = offset_ + pos_ - (last_was_cr ? 1 : 0);
            ++pos_;
            line.next = offset_ + pos_;
            break;
        }
    }
    Classify(text_, line);
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool SameName(std::string_view a, std::string_view b) {
    return core::EqualsNoCase(Trim(a), Trim(b));
}

} // namespace hostwin::kernel::profile
