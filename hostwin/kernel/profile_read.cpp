// GetPrivateProfileStringA and GetPrivateProfileIntA. Of sections of the same name only the
// first is read, and in it the first entry of a key wins.
#include "profile.h"

#include "core/runtime.h"
#include "core/text.h"
#include "core/unique_fd.h"

#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

namespace hostwin::kernel::profile {
namespace {

struct Found {
    bool file = false;
    std::optional<std::string> value; // unquoted
};

Found FindValue(LPCSTR file_name, std::string_view section, std::string_view key) {
    Found out;
    const Source source = OpenForReading(file_name);
    if (!source.Valid())
        return out;
    out.file = true;
    LineReader reader =
        source.text ? LineReader(*source.text) : LineReader(source.fd.Get(), source.size);
    Line line;
    bool inside = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inside)
                break;
            inside = SameName(line.name, section);
        } else if (inside && line.kind == LineKind::Entry && SameName(line.name, key)) {
            out.value = std::string(Unquoted(line.value));
            break;
        }
    }
    return out;
}

// A list of names, each ending in NUL and the list in one more, as much as the buffer holds:
// when it runs out, the last name is cut and the list still ends in two NULs. A name the file
// holds twice is listed twice, as the platform lists it.
class NameList {
  public:
    NameList(char *buffer, DWORD size) : buffer_(buffer), size_(size) {}

    // False once the buffer is full: there is no use in looking further.
    bool Add(std::string_view name) {
        if (full_)
            return false;
        if (size_ >= 2 && used_ + name.size() + 2 <= size_) {
            std::memcpy(buffer_ + used_, name.data(), name.size());
            used_ += static_cast<DWORD>(name.size());
            buffer_[used_++] = '\0';
            return true;
        }
        full_ = true;
        if (size_ >= 2 && used_ <= size_ - 2) {
            const std::size_t room = size_ - 2 - used_;
            std::memcpy(buffer_ + used_, name.data(), room < name.size() ? room : name.size());
        }
        return false;
    }

    DWORD Finish() {
        if (size_ < 2) {
            if (size_ == 1)
                buffer_[0] = '\0';
            return 0;
        }
        if (full_) {
            buffer_[size_ - 2] = '\0';
            buffer_[size_ - 1] = '\0';
            return size_ - 2;
        }
        buffer_[used_] = '\0';
        if (used_ == 0)
            buffer_[1] = '\0';
        return used_;
    }

  private:
    char *buffer_;
    DWORD size_;
    DWORD used_ = 0;
    bool full_ = false;
};

DWORD ListNames(LPCSTR file_name, LPCSTR section, char *buffer, DWORD size) {
    NameList list(buffer, size);
    const Source source = OpenForReading(file_name);
    if (!source.Valid()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return list.Finish();
    }
    LineReader reader =
        source.text ? LineReader(*source.text) : LineReader(source.fd.Get(), source.size);
    Line line;
    bool inside = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (!section && !list.Add(line.name))
                break;
            if (section && inside)
                break; // the keys of the first section of the name only
            if (section)
                inside = SameName(line.name, section);
        } else if (section && inside && line.kind == LineKind::Entry && !list.Add(line.name)) {
            break;
        }
    }
    SetLastError(NO_ERROR);
    return list.Finish();
}

// Windows takes the default without its trailing blanks.
std::string_view DefaultText(LPCSTR text) {
    std::string_view out = text ? std::string_view(text) : std::string_view();
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.remove_suffix(1);
    return out;
}

// A number as the platform reads one: the first 29 characters of the value (what its reader's
// 30-character buffer holds), control characters and blanks before them skipped, an optional
// sign, a base from a "0x", "0o" or "0b" in front (lower case only; ten otherwise), and the
// digits of that base that follow, in 32-bit arithmetic that wraps.
UINT ParseNumber(std::string_view text) {
    text = text.substr(0, 29);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint32_t base = 10;
    if (text.size() >= 2 && text[0] == '0') {
        const char mark = text[1];
        base = mark == 'x' ? 16 : mark == 'o' ? 8 : mark == 'b' ? 2 : 10;
        if (base != 10)
            text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const std::uint32_t digit =
            c >= '0' && c <= '9'   ? static_cast<std::uint32_t>(c - '0')
            : c >= 'a' && c <= 'z' ? static_cast<std::uint32_t>(c - 'a' + 10)
            : c >= 'A' && c <= 'Z' ? static_cast<std::uint32_t>(c - 'A' + 10)
                                   : 99u;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

int CapacityOf(DWORD size) {
    return size > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(size);
}

} // namespace
} // namespace hostwin::kernel::profile

using namespace hostwin::kernel;

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer,
                                      DWORD size, LPCSTR file_name) {
    hostwin::core::Init();
    if (!buffer || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!section || !key)
        return profile::ListNames(file_name, section, buffer, size);
    const auto found = profile::FindValue(file_name, section, key);
    SetLastError(found.file ? NO_ERROR : ERROR_FILE_NOT_FOUND);
    const std::string_view text =
        found.value ? std::string_view(*found.value) : profile::DefaultText(fallback);
    return static_cast<DWORD>(hostwin::core::CopyOut(text, buffer, profile::CapacityOf(size)));
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT fallback, LPCSTR file_name) {
    hostwin::core::Init();
    if (!section || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<UINT>(fallback);
    }
    const auto found = profile::FindValue(file_name, section, key);
    SetLastError(found.file ? NO_ERROR : ERROR_FILE_NOT_FOUND);
    // An empty value counts as no value here, as the platform's own reader has it.
    if (!found.value || found.value->empty())
        return static_cast<UINT>(fallback);
    return profile::ParseNumber(*found.value);
}
