// Private profile (INI) files: the parts that reading and writing share. A file is read line by
// line in bounded pieces (a small one fits in one), and a line longer than kLineCap takes part
// in matching by its first kLineCap bytes only.
#pragma once

#include "core/unique_fd.h"
#include "kernel/dos_path.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

namespace hostwin::kernel::profile {

inline constexpr std::size_t kLineCap = 64 * 1024;

// The file a profile call names: a bare file name lives in the Windows directory, anything
// with a drive or a directory is a DOS path; no name at all is win.ini.
dos::Resolved FileFor(LPCSTR name);

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct Line {
    std::uint64_t start = 0;       // offset of the line's first byte (after a byte order mark)
    std::uint64_t content_end = 0; // offset of its line end (LF, CR LF or CR), or of the file's end
    std::uint64_t next = 0;        // offset of the next line
    bool has_newline = false;
    bool crlf = false;
    bool cr = false; // ended by a carriage return alone
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section or key name, trimmed; valid until the next line is read
    std::string_view value; // an entry's value, trimmed, quotes kept
};

// Reads an open file from its start, one line at a time, in bounded memory. A line ends at LF,
// CR LF or a CR alone; a UTF-8 byte order mark at the start of the file is no part of the first
// line. Text after a NUL byte in a line is not part of the line's meaning.
class LineReader {
  public:
    LineReader(int fd, std::uint64_t size);      // the file's size, as just seen
    explicit LineReader(std::string_view whole); // a file's every byte, already in memory
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;
    bool Next(Line &line); // false at the end of the file or when reading fails
    // Once Next has given false: every byte of the file, when all of them came in the first
    // piece read; empty otherwise (a larger file, or a read that failed).
    std::optional<std::string_view> Whole() const;

  private:
    // A file of up to this size is read into the reader itself: every profile call reads the
    // file, and a heap block each time would be much of what a small read costs.
    static constexpr std::size_t kInlineChunk = 2048;

    bool Fill();
    const char *LineEnd(const char *begin, const char *end);

    int fd_;
    std::unique_ptr<char[]> heap_chunk_;
    char inline_chunk_[kInlineChunk];
    const char *chunk_ = inline_chunk_; // what is read from: a chunk above, or a whole text
    std::size_t chunk_size_ = 0;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::uint64_t offset_ = 0;   // file offset of chunk_[0]
    std::uint64_t expected_ = 0; // the file's size at the open, 0 when not known
    bool eof_ = false;
    bool failed_ = false;
    int pieces_ = 0; // reads that gave bytes, counted up to two
    std::string text_;
    const char *next_cr_ = nullptr; // the next CR in the chunk (or its end) once looked for
};

std::string_view Trim(std::string_view text);
// One pair of matching single or double quotes around a value is not part of it.
std::string_view Unquoted(std::string_view value);
// Section and key names: blanks around them do not count, nor does letter case.
bool SameName(std::string_view a, std::string_view b);

// Non-blocking, so that a pipe put in the file's place cannot hang the caller; the flag has
// no effect on the regular file that is all a profile may be.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// What a read scans: the text of a small file, or a larger file open at its start.
struct Source {
    std::shared_ptr<const std::string> text;
    core::UniqueFd fd;
    std::uint64_t size = 0; // of the open file
    bool Valid() const {
        return text || fd.Valid();
    }
};

// The regular file a profile call names (see FileFor), for reading; not Valid() when there is
// none that can be read. A small file's text comes from the copy kept of it while the file is
// as it was when it was read or written (see KeptText).
Source OpenForReading(LPCSTR name);

// Programs read their one settings file again and again: the text of the last small one read
// or written is kept with its signature (core/file_signature.h), and is good for as long as a
// stat of the same path gives the same. It is kept only where every change is sure to show in
// the signature; the platform's own profile cache trusts the time of the last write alone. Null
// when there is none for `status`.
std::shared_ptr<const std::string> KeptText(const std::string &path, const struct stat &status);
void KeepText(const std::string &path, const struct stat &status,
              std::shared_ptr<const std::string> text);

} // namespace hostwin::kernel::profile
