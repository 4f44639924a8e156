/*
 * Turns the raw bytes of a dialog template into a DialogTemplate, or into nothing if any field is
 * cut short. A Reader keeps one cursor over the bytes, and the parser takes the fields strictly in
 * the order the format stores them, since each one's place depends on the lengths before it. A
 * failed read returns false, which travels up through ReadItem to ParseTemplate and discards the
 * partial result. Class ordinals stay numeric in the result; PredefinedClass turns them into names
 * separately.
 */
#include "dialog_template.h"

#include <cstring>

namespace hostwin::user::dialog {

namespace {

constexpr std::uint16_t kExtendedSignature = 0xFFFF;
constexpr std::size_t kMaxItems = 0xFFFF;

class Reader {
  public:
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // Assembles the value byte by byte, low byte first, so neither the host's byte order nor the
    // alignment of the data matters: 34 12 gives 0x1234. A failed read leaves the cursor where it
    // was.
    bool Word(std::uint16_t &out) {
        if (!Has(2))
            return false;
        out = static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes_[at_]) |
                                         (std::to_integer<unsigned>(bytes_[at_ + 1]) << 8));
        at_ += 2;
        return true;
    }
    bool Dword(DWORD &out) {
        // If only the low word is there, its two bytes stay consumed. The parsers give up at the
        // first failure, so nothing reads on from that position.
        std::uint16_t low, high;
        if (!Word(low) || !Word(high))
            return false;
        out = static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
        return true;
    }
    bool Short(short &out) {
        std::uint16_t w;
        if (!Word(w))
            return false;
        out = static_cast<short>(w);
        return true;
    }
    // A zero-terminated UTF-16 string. Characters beyond the single-byte code page become '?'.
    bool String(std::string &out) {
        // A string that runs out of bytes before its terminator fails and leaves the characters
        // read so far in the output.
        out.clear();
        for (;;) {
            std::uint16_t c;
            if (!Word(c))
                return false;
            if (c == 0)
                return true;
            out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        }
    }
    // The first word decides the form: 0 means no name, 0xFFFF means an ordinal follows, and
    // anything else is already the first character of a string. So FFFF 0080 gives ordinal 0x80,
    // while 004F 004B 0000 gives "OK".
    bool NameOrOrdinalField(NameOrOrdinal &out) {
        std::uint16_t first;
        if (!Word(first))
            return false;
        out = {};
        if (first == 0)
            return true;
        out.present = true;
        if (first == 0xFFFF)
            return Word(out.ordinal);
        // Step back over the first character so that String reads it again as part of the text.
        at_ -= 2;
        return String(out.text);
    }
    bool AlignDword() {
        // Rounds up to a multiple of four counted from the start of the template, not from a
        // memory address: 18 becomes 20, and 20 stays.
        const std::size_t aligned = (at_ + 3) & ~static_cast<std::size_t>(3);
        if (aligned > bytes_.size())
            return false;
        at_ = aligned;
        return true;
    }
    bool Bytes(std::size_t n, std::vector<std::byte> &out) {
        if (!Has(n))
            return false;
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return true;
    }
    std::size_t Offset() const {
        return at_;
    }
    // Not checked here; Has refuses any later read from a position past the end.
    void Seek(std::size_t at) {
        at_ = at;
    }

  private:
    bool Has(std::size_t n) const {
        // The position is compared first because the unsigned subtraction would wrap if the cursor
        // lay past the end.
        return at_ <= bytes_.size() && bytes_.size() - at_ >= n;
    }
    std::span<const std::byte> bytes_;
    std::size_t at_ = 0;
};

bool ReadItem(Reader &r, ItemTemplate &item) {
    if (!r.AlignDword())
        return false;
    if (!r.Dword(item.style) || !r.Dword(item.exstyle) || !r.Short(item.x) || !r.Short(item.y) ||
        !r.Short(item.cx) || !r.Short(item.cy) || !r.Word(item.id))
        return false;
    if (!r.NameOrOrdinalField(item.class_name) || !r.NameOrOrdinalField(item.title))
        return false;
    // The creation data: a size word that counts itself, then the data.
    const std::size_t start = r.Offset();
    std::uint16_t size;
    if (!r.Word(size))
        return false;
    // A size of 2 or less means no data, and the cursor stays just after the size word. Otherwise
    // go back and copy the size word too: a size of 6 stores six bytes, four of them data.
    if (size > 2) {
        r.Seek(start);
        if (!r.Bytes(size, item.creation_data))
            return false;
    }
    return true;
}

} // namespace

std::optional<DialogTemplate> ParseTemplate(std::span<const std::byte> bytes) {
    Reader r(bytes);
    DialogTemplate t;
    std::uint16_t items = 0;
    if (!r.Dword(t.style))
        return std::nullopt;
    // The extended form begins with version 1 and the signature 0xFFFF; it is not read here.
    if ((t.style & 0xFFFF) == 1 && (t.style >> 16) == kExtendedSignature)
        return std::nullopt;
    if (!r.Dword(t.exstyle) || !r.Word(items) || !r.Short(t.x) || !r.Short(t.y) || !r.Short(t.cx) ||
        !r.Short(t.cy))
        return std::nullopt;
    if (!r.NameOrOrdinalField(t.menu) || !r.NameOrOrdinalField(t.class_name) || !r.String(t.title))
        return std::nullopt;
    // The font fields exist only with this style bit. Reading them without it would take the first
    // item's bytes for a font.
    if (t.style & DS_SETFONT) {
        t.has_font = true;
        if (!r.Word(t.point_size) || !r.String(t.face))
            return std::nullopt;
    }
    if (items > kMaxItems)
        return std::nullopt;
    // The count is a 16-bit field, so a false one can ask for at most 65535 empty items before
    // ReadItem runs out of bytes.
    t.items.resize(items);
    for (auto &item : t.items)
        if (!ReadItem(r, item))
            return std::nullopt;
    return t;
}

const char *PredefinedClass(std::uint16_t ordinal) {
    switch (ordinal) {
    case 0x0080:
        return "Button";
    case 0x0081:
        return "Edit";
    case 0x0082:
        return "Static";
    case 0x0083:
        return "ListBox";
    case 0x0084:
        return "ScrollBar";
    case 0x0085:
        return "ComboBox";
    default:
        return nullptr;
    }
}

} // namespace hostwin::user::dialog
