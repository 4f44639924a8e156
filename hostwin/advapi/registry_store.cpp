#include "advapi/registry_store.h"

#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hostwin::advapi {

namespace {

// Limits one component between two backslashes, not the whole path.
constexpr std::size_t kMaxKeyNameLength = 255;
// Counts stored bytes, so a string may have one character less to leave room for its NUL. Only the
// text readers apply it; Key::Set does not.
constexpr std::size_t kMaxValueDataSize = 1u << 20;
// The leading ';' makes Parse skip this line as a comment.
constexpr const char kHeader[] =
    "; hostwin registry: one [key path] per key, then its values as \"name\"=data\n";

struct RootSpelling {
    const char *canonical;
    const char *short_name;
};
constexpr RootSpelling kRoots[] = {
    {"HKEY_CURRENT_USER", "HKCU"},
    {"HKEY_LOCAL_MACHINE", "HKLM"},
};

// A '\r' is removed only at the end, so lines ending in "\r\n" read like those ending in "\n".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number as a user writes it: decimal, or hexadecimal after "0x"; at most 32 bits.
std::optional<DWORD> ParseNumber(std::string_view s) {
    s = Trim(s);
    int base = 10;
    // Needs a digit after the prefix: a bare "0x" stays decimal and is then refused at its 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        // HexDigit also takes letters, so the base has to be compared: "1a" is refused as decimal,
        // while "0x1a" gives 26.
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so the 64-bit value stays far from overflowing: 4294967295
        // passes and 4294967296 is refused.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<DWORD>(value);
}

std::optional<std::vector<BYTE>> ParseHexList(std::string_view s) {
    std::vector<BYTE> bytes;
    s = Trim(s);
    if (s.empty())
        return bytes;
    // One block: a byte takes two characters at the least ("1,").
    bytes.reserve(std::min((s.size() + 1) / 2, kMaxValueDataSize));
    std::size_t start = 0;
    for (;;) {
        const auto comma = s.find(',', start);
        const auto item =
            Trim(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start));
        if (item.empty() || item.size() > 2)
            return std::nullopt;
        int value = 0;
        for (char c : item) {
            const int d = HexDigit(c);
            if (d < 0)
                return std::nullopt;
            value = value * 16 + d;
        }
        if (bytes.size() >= kMaxValueDataSize)
            return std::nullopt;
        bytes.push_back(static_cast<BYTE>(value));
        if (comma == std::string_view::npos)
            return bytes;
        start = comma + 1;
    }
}

// Names and strings are quoted on one line: '\', '"' and control characters are escaped.
// Everything the file's text is made of is appended where it goes: a piece of text of its own
// for each name and value would cost a block each, on every write.
void AppendQuoted(std::string &out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// Reads a quoted text at the start of `s`; gives the text and moves `s` past it.
std::optional<std::string> Unquote(std::string_view &s) {
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string out;
    std::size_t i = 1;
    while (i < s.size()) {
        // Text between escapes is taken in one piece.
        const auto stop = std::min(s.find_first_of("\"\\", i), s.size());
        out.append(s.data() + i, stop - i);
        i = stop;
        if (i >= s.size())
            break;
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (i + 1 >= s.size())
            return std::nullopt;
        const char next = s[i + 1];
        if (next == '\\' || next == '"') {
            out += next;
            i += 2;
        } else if (next == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 &&
                   HexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            i += 4;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void AppendHexList(std::string &out, const std::vector<BYTE> &data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
}

// True when the only NUL is the last byte. Reading a quoted string adds exactly one NUL, so
// "a\0b\0" or text without a NUL would not come back the same and has to be written as hex.
bool IsPlainString(const std::vector<BYTE> &data) {
    if (data.empty() || data.back() != 0)
        return false;
    return std::find(data.begin(), data.end() - 1, 0) == data.end() - 1;
}

void AppendData(std::string &out, const Value &v) {
    if (v.type == REG_DWORD && v.data.size() == 4) {
        const DWORD n = static_cast<DWORD>(v.data[0]) | static_cast<DWORD>(v.data[1]) << 8 |
                        static_cast<DWORD>(v.data[2]) << 16 | static_cast<DWORD>(v.data[3]) << 24;
        char text[20];
        std::snprintf(text, sizeof text, "dword:0x%08x", n);
        out += text;
        return;
    }
    if (v.type == REG_SZ && IsPlainString(v.data)) {
        AppendQuoted(out, std::string_view(reinterpret_cast<const char *>(v.data.data()),
                                           v.data.size() - 1));
        return;
    }
    if (v.type == REG_BINARY) {
        out += "hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
        out += prefix;
    }
    AppendHexList(out, v.data);
}

} // namespace

// An empty name finds the default value. The pointer is into `values`, so a later Set or Erase on
// this key may invalidate it.
const Value *Key::Find(std::string_view name) const {
    for (const auto &v : values)
        if (core::EqualsNoCase(v.name, name))
            return &v;
    return nullptr;
}

// Replaces in place or appends, so names stay unique without regard to case and values keep the
// order they were first set in.
void Key::Set(Value value) {
    for (auto &v : values)
        if (core::EqualsNoCase(v.name, value.name)) {
            // A value keeps the spelling of its name from when it was made, as on Windows.
            v.type = value.type;
            v.data = std::move(value.data);
            return;
        }
    values.push_back(std::move(value));
}

bool Key::Erase(std::string_view name) {
    return std::erase_if(values,
                         [name](const Value &v) { return core::EqualsNoCase(v.name, name); }) > 0;
}

namespace {

// The canonical spelling of a root, null for none.
const char *RootName(std::string_view name) {
    for (const auto &r : kRoots)
        if (core::EqualsNoCase(name, r.canonical) || core::EqualsNoCase(name, r.short_name))
            return r.canonical;
    return nullptr;
}

} // namespace

std::optional<std::string> CanonicalRoot(std::string_view name) {
    if (const char *root = RootName(name))
        return std::string(root);
    return std::nullopt;
}

namespace {

// Whether a byte is below 0x20, eight bytes at a time: taking 0x20 from every byte of a word
// sets the top bit of such a byte (and may set it above one), never of a word without one.
bool HasControl(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kTop = 0x8080808080808080;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // Copied because the text need not be aligned for a 64-bit read.
        std::memcpy(&word, text.data() + i, sizeof word);
        // "& ~word" drops bytes that had their top bit before the subtraction: 0xC3 - 0x20 = 0xA3
        // has it set but is no control character. 0x1F - 0x20 borrows to 0xFF and is kept.
        if ((word - kOnes * 0x20) & ~word & kTop)
            return true;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) < 0x20)
            return true;
    return false;
}

} // namespace

// `full` is changed only after every component has passed. "a\b\" appends "\a\b"; an empty path
// appends nothing and succeeds.
bool AppendPath(std::string &full, std::string_view path) {
    if (path.empty())
        return true;
    // Only one trailing separator is dropped, so a second one leaves an empty component and the
    // path is refused.
    if (path.back() == '\\')
        path.remove_suffix(1);
    if (HasControl(path))
        return false;
    for (std::size_t start = 0;;) {
        const auto slash = path.find('\\', start);
        const auto length = (slash == std::string_view::npos ? path.size() : slash) - start;
        if (length == 0 || length > kMaxKeyNameLength)
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    // The names checked are the path as it stands, one '\\' between each two.
    full += '\\';
    full += path;
    return true;
}

namespace {

// FullPath into `full`, a buffer the caller keeps from one path to the next.
bool FullPathInto(std::string &full, std::string_view path) {
    const auto slash = path.find('\\');
    const char *root = RootName(path.substr(0, slash));
    if (!root)
        return false;
    full.assign(root);
    return slash == std::string_view::npos || AppendPath(full, path.substr(slash + 1));
}

} // namespace

std::optional<std::string> FullPath(std::string_view path) {
    std::string full;
    if (!FullPathInto(full, path))
        return std::nullopt;
    return full;
}

namespace {

// The lower-case form of a path to look up, in a buffer kept from one look to the next: every
// registry call looks up its key, and a copy each time would cost a block each time.
std::string_view LowerView(std::string_view path) {
    // The view returned points into this buffer and holds only until the next call on the same
    // thread. It must not be stored.
    thread_local std::string lower;
    lower.assign(path);
    core::LowerInPlace(lower);
    return lower;
}

} // namespace

// Null when the key is missing. std::map does not move its nodes, so creating other keys leaves
// the pointer valid.
const Key *Store::Find(std::string_view path) const {
    const auto it = keys_.find(LowerView(path));
    return it == keys_.end() ? nullptr : &it->second;
}

Key *Store::Find(std::string_view path) {
    const auto it = keys_.find(LowerView(path));
    return it == keys_.end() ? nullptr : &it->second;
}

bool Store::EraseTree(std::string_view path) {
    const std::string lower = core::LowerCopy(path);
    if (lower.find('\\') == std::string::npos || !keys_.contains(lower))
        return false;
    // Sibling names may sort between a key and its children ("a\b c" before "a\b\c").
    const std::string below = lower + '\\';
    std::erase_if(keys_, [&](const auto &entry) {
        return entry.first == lower || entry.first.starts_with(below);
    });
    return true;
}

Store::Store() {
    for (const auto &r : kRoots)
        keys_[core::LowerCopy(r.canonical)].path = r.canonical;
}

Key &Store::Create(std::string_view path, bool *created) {
    if (created)
        *created = false;
    // Most keys a file names again, or a call asks to create, are there already: found
    // without a copy of the path.
    // The lower-case path stays in LowerView's buffer for the whole of the call: nothing
    // below looks up a path through it again.
    const auto lower = LowerView(path);
    auto it = keys_.find(lower);
    if (it != keys_.end())
        return it->second;
    // A key is never made without its ancestors, so the ones there are the first few: where
    // they end is found by halves, each look a comparison of long paths in a deep tree.
    thread_local std::vector<std::size_t> ends; // where each ancestor's path ends
    ends.clear();
    for (auto at = lower.find('\\', 1); at != std::string_view::npos; at = lower.find('\\', at + 1))
        ends.push_back(at);
    std::size_t there = 0; // ancestors that are there, from the root
    auto nearest = keys_.end();
    // Most new keys are made below a key that is there: one look finds it.
    std::size_t high = ends.size();
    bool parent_there = false;
    if (high > 0) {
        nearest = keys_.find(lower.substr(0, ends[high - 1]));
        parent_there = nearest != keys_.end();
        there = parent_there ? high : 0;
        --high;
    }
    for (std::size_t low = 0; !parent_there && low < high;) {
        const std::size_t mid = low + (high - low + 1) / 2;
        const auto found = keys_.find(lower.substr(0, ends[mid - 1]));
        if (found != keys_.end()) {
            low = mid;
            there = mid;
            nearest = found;
        } else {
            high = mid - 1;
        }
    }
    // The keys there keep their own spelling; only the new ones take the caller's. Each new
    // one sorts after the one before it, mostly right after it.
    const std::string_view kept = there > 0 ? std::string_view(nearest->second.path) : "";
    const std::size_t kept_end = there > 0 ? ends[there - 1] : 0;
    auto hint = there > 0 ? std::next(nearest) : keys_.end();
    for (std::size_t level = there; level <= ends.size(); ++level) {
        const std::size_t length = level < ends.size() ? ends[level] : lower.size();
        const auto made = keys_.emplace_hint(hint, std::string(lower.substr(0, length)), Key{});
        auto &spelled = made->second.path;
        spelled.reserve(length);
        spelled.assign(kept);
        spelled.append(path.substr(kept_end, length - kept_end));
        it = made;
        hint = std::next(made);
    }
    if (created)
        *created = true;
    return it->second;
}

// The pointers are into the map and must not outlive the store.
std::vector<const Key *> Store::Keys() const {
    std::vector<const Key *> keys;
    keys.reserve(keys_.size());
    for (const auto &[lower, key] : keys_)
        keys.push_back(&key);
    return keys;
}

std::string Store::Serialize() const {
    std::string out = kHeader;
    std::string below; // a key's lower-case path and a backslash: where its children sort
    for (const auto &[lower, key] : keys_) {
        // A key without values that has a key below it needs no section of its own: reading
        // the file makes every key's ancestors, spelled as the path below spells them, which
        // is how the store spells them too. Without this a path D keys deep wrote D sections,
        // each with its whole path, and the file grew with the square of the depth.
        if (key.values.empty()) {
            below.assign(lower);
            below += '\\';
            const auto next = keys_.lower_bound(below);
            if (next != keys_.end() && next->first.starts_with(below))
                continue;
        }
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const auto &v : key.values) {
            if (v.name.empty())
                out += '@';
            else
                AppendQuoted(out, v.name);
            out += '=';
            AppendData(out, v);
            out += '\n';
        }
    }
    return out;
}

bool ParseTypedData(std::string_view text, DWORD &type, std::vector<BYTE> &data) {
    text = Trim(text);
    if (!text.empty() && text.front() == '"') {
        auto rest = text;
        auto s = Unquote(rest);
        if (!s || !Trim(rest).empty() || s->size() >= kMaxValueDataSize)
            return false;
        type = REG_SZ;
        data.reserve(s->size() + 1); // with its terminator, in one block
        data.assign(s->begin(), s->end());
        data.push_back(0);
        return true;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    const auto kind = core::LowerCopy(Trim(text.substr(0, colon)));
    const auto body = text.substr(colon + 1);
    if (kind == "dword") {
        const auto n = ParseNumber(body);
        if (!n)
            return false;
        type = REG_DWORD;
        data = {static_cast<BYTE>(*n), static_cast<BYTE>(*n >> 8), static_cast<BYTE>(*n >> 16),
                static_cast<BYTE>(*n >> 24)};
        return true;
    }
    if (kind == "sz") {
        if (body.size() >= kMaxValueDataSize)
            return false;
        type = REG_SZ;
        data.reserve(body.size() + 1);
        data.assign(body.begin(), body.end());
        data.push_back(0);
        return true;
    }
    DWORD parsed_type = REG_BINARY;
    if (kind.rfind("hex(", 0) == 0 && kind.size() > 5 && kind.back() == ')') {
        const auto n = ParseNumber("0x" + kind.substr(4, kind.size() - 5));
        if (!n)
            return false;
        parsed_type = *n;
    } else if (kind != "hex") {
        return false;
    }
    auto bytes = ParseHexList(body);
    if (!bytes)
        return false;
    type = parsed_type;
    data = std::move(*bytes);
    return true;
}

Store Store::Parse(std::string_view text) {
    Store store;
    Key *current = nullptr;
    std::string path; // one buffer for every section's path
    while (!text.empty()) {
        const auto newline = text.find('\n');
        auto line = Trim(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            current = nullptr;
            // A name holding a NUL could never be asked for through the calls: not trusted.
            if (line.back() != ']' || line.size() < 2 || line.find('\0') != std::string_view::npos)
                continue;
            if (FullPathInto(path, line.substr(1, line.size() - 2)))
                current = &store.Create(path);
            continue;
        }
        if (!current)
            continue;
        Value value;
        auto rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            auto name = Unquote(rest);
            if (!name || name->find('\0') != std::string::npos)
                continue;
            value.name = std::move(*name);
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        if (!ParseTypedData(rest, value.type, value.data))
            continue;
        current->Set(std::move(value));
    }
    return store;
}

} // namespace hostwin::advapi
