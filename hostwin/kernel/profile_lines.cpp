#include "profile.h"

#include "core/text.h"
#include "core/unique_fd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostwin::kernel::profile {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The blanks the platform trims around names and values: white space and the old end-of-file
// mark (Ctrl+Z). A table, as every line is trimmed several times on every read.
constexpr auto kBlanks = [] {
    std::array<bool, 256> blank{};
    for (const unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f', '\x1a'})
        blank[c] = true;
    return blank;
}();

bool IsBlank(char c) {
    return kBlanks[static_cast<unsigned char>(c)];
}

// The UTF-8 byte order mark an editor may put at the start of the file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void Classify(std::string_view text, Line &line) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    text = Trim(text);
    line.name = {};
    line.value = {};
    const auto close =
        !text.empty() && text.front() == '[' ? text.rfind(']') : std::string_view::npos;
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[' && close != std::string_view::npos) {
        // The name runs to the last bracket; a line without one opens no section.
        line.kind = LineKind::Section;
        line.name = Trim(text.substr(1, close - 1));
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
    return dos::FindInWindowsDirectory(file);
}

namespace {

// A settings file is a few hundred bytes: its reader takes memory for what the file holds
// (and a little for what may be added while it reads), not the most a chunk can be.
std::size_t ChunkFor(std::uint64_t size) {
    constexpr std::size_t kSmallest = 512;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(size + 1, kSmallest, kChunk));
}

const char *FirstOf(const char *begin, const char *end, char c) {
    const void *found = std::memchr(begin, c, static_cast<std::size_t>(end - begin));
    return found ? static_cast<const char *>(found) : end;
}

} // namespace

LineReader::LineReader(int fd, std::uint64_t size)
    : fd_(fd), chunk_size_(ChunkFor(size)), expected_(size) {
    if (chunk_size_ > kInlineChunk) {
        heap_chunk_ = std::make_unique_for_overwrite<char[]>(chunk_size_);
        chunk_ = heap_chunk_.get();
    }
}

// The whole text is the one piece, as read: there is nothing more to read after it.
LineReader::LineReader(std::string_view whole)
    : fd_(-1), chunk_(whole.data()), chunk_size_(whole.size()), len_(whole.size()),
      expected_(whole.size()), eof_(true), pieces_(whole.empty() ? 0 : 1) {}

// The first LF or CR in [begin, end), or end. Carriage returns are rare in files written
// here, so where the next one lies is kept until the reading passes it.
const char *LineReader::LineEnd(const char *begin, const char *end) {
    if (next_cr_ == nullptr || next_cr_ < begin || next_cr_ > end)
        next_cr_ = FirstOf(begin, end, '\r');
    return std::min(FirstOf(begin, next_cr_, '\n'), next_cr_);
}

bool LineReader::Fill() {
    offset_ += len_;
    pos_ = 0;
    len_ = 0;
    while (!eof_) {
        char *into = heap_chunk_ ? heap_chunk_.get() : inline_chunk_;
        chunk_ = into;
        const ssize_t n = core::ReadSome(fd_, into, chunk_size_);
        if (n <= 0) {
            eof_ = true; // a failed read ends the file as far as anyone can tell
            failed_ = n < 0;
            return false;
        }
        len_ = static_cast<std::size_t>(n);
        pieces_ = pieces_ < 2 ? pieces_ + 1 : 2;
        // A short read that reaches the size seen at the open is the end: no read is spent
        // to hear it again. A file that grew meanwhile fills the chunk and is read on.
        if (expected_ > 0 && len_ < chunk_size_ && offset_ + len_ >= expected_)
            eof_ = true;
        next_cr_ = nullptr;
        return true;
    }
    return false;
}

bool LineReader::Next(Line &line) {
    if (pos_ >= len_ && !Fill())
        return false;
    line.start = offset_ + pos_;
    line.has_newline = line.crlf = line.cr = false;
    // A line inside the chunk is read where it lies; one that runs on past the chunk is
    // gathered in text_ before the chunk is read over.
    const std::size_t from = pos_;
    bool gathered = false;
    const auto gather = [&](std::size_t to) {
        if (gathered)
            return;
        text_.assign(chunk_ + from, std::min(to - from, kLineCap));
        gathered = true;
    };
    for (;;) {
        if (pos_ >= len_) {
            gather(pos_);
            if (!Fill()) {
                // The last line has no line end.
                line.content_end = offset_ + pos_;
                line.next = line.content_end;
                break;
            }
        }
        const char *begin = chunk_ + pos_;
        const char *end = chunk_ + len_;
        const char *found = LineEnd(begin, end);
        const auto take = static_cast<std::size_t>(found - begin);
        if (gathered) {
            const std::size_t room = kLineCap - text_.size();
            text_.append(begin, take < room ? take : room);
        }
        pos_ += take;
        if (found == end)
            continue;
        line.has_newline = true;
        line.content_end = offset_ + pos_;
        const bool carriage_return = *found == '\r';
        if (carriage_return && pos_ + 1 >= len_)
            gather(pos_); // its LF, if any, lies in the next chunk, read over this one
        ++pos_;
        if (carriage_return) {
            // CR LF, or a carriage return alone, as old editors end lines.
            if (pos_ < len_ || Fill()) {
                line.crlf = chunk_[pos_] == '\n';
                if (line.crlf)
                    ++pos_;
            }
            line.cr = !line.crlf;
        }
        line.next = offset_ + pos_;
        break;
    }
    std::string_view text =
        gathered ? std::string_view(text_)
                 : std::string_view(chunk_ + from,
                                    static_cast<std::size_t>(line.content_end - line.start));
    if (line.start == 0 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
        line.start = kByteOrderMark.size();
    }
    Classify(text, line);
    return true;
}

std::optional<std::string_view> LineReader::Whole() const {
    // At the end the chunk still holds the one piece read, and offset_ is where the file ended.
    if (!eof_ || failed_ || len_ != 0 || pieces_ > 1)
        return std::nullopt;
    return std::string_view(chunk_, static_cast<std::size_t>(offset_));
}

std::string_view Trim(std::string_view text) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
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
