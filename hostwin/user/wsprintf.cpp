// wsprintfA and wvsprintfA: the system's small formatter, which knows integers, characters
// and strings only, and never writes more than 1024 characters, terminator included.
#include "strings_ansi.h"

#include "core/runtime.h"

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace hostwin::user {
namespace {

constexpr int kOutputCap = 1024;
constexpr int kFieldCap = kOutputCap; // no field can be wider than the whole output

// Collects the formatted text in the caller's buffer. The buffer's real size is unknown here, so
// the caller must supply room for the whole result, up to kOutputCap characters.
class Output {
  public:
    explicit Output(char *buffer) : buffer_(buffer) {}

    void Put(char c) {
        // Stops at 1023 characters so that Finish has a slot left for the terminator. Further
        // characters are dropped silently, and formatting still runs to its end.
        if (length_ < kOutputCap - 1)
            buffer_[length_++] = c;
    }
    void Put(std::string_view text) {
        for (const char c : text)
            Put(c);
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i)
            Put(c);
    }
    // Must come last, since nothing is terminated before it. The returned length leaves the
    // terminator out.
    int Finish() {
        buffer_[length_] = '\0';
        return length_;
    }

  private:
    char *buffer_;
    int length_ = 0;
};

// The parsed form of one % sequence. Format starts a fresh one for each, so no flag carries over
// to the next.
struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    // Differs from 0: "%.s" has a precision of 0 and prints no text, while "%s" prints the string
    // whole.
    int precision = -1; // none given
    char size = 0;      // 'h', 'l' or '6' for I64
    char type = 0;
};

// A field: `body` padded to the width, zeros going between `prefix` (sign, 0x) and the body.
void PutField(Output &out, const Conversion &conversion, std::string_view prefix,
              std::string_view body, bool numeric) {
    const int length = static_cast<int>(prefix.size() + body.size());
    // For -42 the prefix is "-" and the body "42", so a width of 6 leaves a pad of 3: "%6d" gives
    // three spaces and "-42", "%06d" gives "-00042".
    const int pad = conversion.width > length ? conversion.width - length : 0;
    // Tested first, so '-' overrides '0' when both are given.
    if (conversion.left) {
        out.Put(prefix);
        out.Put(body);
        out.Repeat(' ', pad);
    } else if (conversion.zero && numeric) {
        out.Put(prefix);
        out.Repeat('0', pad);
        out.Put(body);
    } else {
        out.Repeat(' ', pad);
        out.Put(prefix);
        out.Put(body);
    }
}

void PutNumber(Output &out, const Conversion &conversion, std::uint64_t magnitude, bool negative) {
    // Digits are gathered lowest first and reversed into body below. 72 places suffice: a 64-bit
    // value has at most 20 decimal digits, and precision adds zeros only up to 64.
    char digits[72];
    int n = 0;
    const bool hex = conversion.type == 'x' || conversion.type == 'X';
    const char *alphabet = conversion.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // The test stands at the end so that zero still yields one digit.
    do {
        digits[n++] = alphabet[hex ? magnitude % 16 : magnitude % 10];
        magnitude = hex ? magnitude / 16 : magnitude / 10;
    } while (magnitude != 0);
    const int wanted = conversion.precision > 64 ? 64 : conversion.precision;
    // Precision is a minimum digit count here: 42 under "%.5d" is held as "24", grows to "24000"
    // and is reversed to "00042". Without a precision, wanted is -1 and nothing is added.
    while (n < wanted)
        digits[n++] = '0';
    char body[72];
    for (int i = 0; i < n; ++i)
        body[i] = digits[n - 1 - i];
    std::string_view prefix;
    if (negative)
        prefix = "-";
    else if (hex && conversion.alternate && !(n == 1 && body[0] == '0'))
        prefix = conversion.type == 'X' ? "0X" : "0x";
    PutField(out, conversion, prefix, std::string_view(body, n), true);
}

// Reads a decimal count and leaves p on the first character that is not a digit. With no digits
// the result is 0.
int ReadCount(const char *&p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        // Stops accumulating once the cap is reached, so a long run of digits cannot overflow, yet
        // p still passes them all. "99999" grows to 9999, skips the last digit and returns 1024.
        if (value < kFieldCap)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value > kFieldCap ? kFieldCap : value;
}

// Precision cuts text from the right: "(null)" under a precision of 3 becomes "(nu". A negative
// precision leaves it whole.
std::string_view Limited(std::string_view text, int precision) {
    if (precision >= 0 && text.size() > static_cast<std::size_t>(precision))
        text = text.substr(0, precision);
    return text;
}

// Precision counts UTF-16 units here, before conversion to ANSI. Without one, the copy still ends
// at kOutputCap units.
std::u16string WideText(const char16_t *text, int precision) {
    std::u16string out;
    for (; *text && (precision < 0 || out.size() < static_cast<std::size_t>(precision)) &&
           out.size() < static_cast<std::size_t>(kOutputCap);
         ++text)
        out.push_back(*text);
    return out;
}

// Walks the format once, copying plain characters and taking arguments in the order of their
// conversions. Nothing checks the argument types, so they must match the format.
int Format(char *buffer, const char *format, va_list args) {
    Output out(buffer);
    for (const char *p = format; *p;) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        Conversion conversion;
        // Flags may come in any order and repeat. A leading 0 is taken here and not as a width
        // digit, so "%08x" means zero padding and a width of 8.
        for (;; ++p) {
            if (*p == '-')
                conversion.left = true;
            else if (*p == '0')
                conversion.zero = true;
            else if (*p == '#')
                conversion.alternate = true;
            else
                break;
        }
        conversion.width = ReadCount(p);
        if (*p == '.') {
            ++p;
            conversion.precision = ReadCount(p);
        }
        // For integers 'l' changes nothing, as both int and LONG have 32 bits; it matters for
        // characters and strings, where it selects wide text.
        if (*p == 'l' || *p == 'h') {
            conversion.size = *p++;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            conversion.size = '6';
            p += 3;
        }
        conversion.type = *p;
        // A format that ends inside a conversion prints nothing for it, and p must not step past
        // the terminator.
        if (!conversion.type)
            break;
        ++p;
        switch (conversion.type) {
        case 'd':
        case 'i': {
            std::int64_t value;
            if (conversion.size == '6')
                value = va_arg(args, long long);
            else if (conversion.size == 'h')
                value = static_cast<short>(va_arg(args, int));
            else
                value = va_arg(args, int); // 'l' is 32 bits, as a LONG is
            const bool negative = value < 0;
            // Negating in unsigned arithmetic keeps the lowest 64-bit value correct, whose
            // magnitude does not fit a signed one.
            const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(value)
                                            : static_cast<std::uint64_t>(value);
            PutNumber(out, conversion, magnitude, negative);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            std::uint64_t value;
            if (conversion.size == '6')
                value = va_arg(args, unsigned long long);
            else if (conversion.size == 'h')
                value = static_cast<unsigned short>(va_arg(args, unsigned));
            else
                value = va_arg(args, unsigned);
            PutNumber(out, conversion, value, false);
            break;
        }
        case 'c':
        case 'C': {
            const int value = va_arg(args, int);
            // The capital letter is wide unless 'h' is given, the small one narrow unless 'l' is
            // given. Strings follow the same rule.
            const bool wide =
                conversion.type == 'C' ? conversion.size != 'h' : conversion.size == 'l';
            const char c =
                wide ? AnsiFromUnicode(static_cast<char16_t>(value)) : static_cast<char>(value);
            PutField(out, conversion, {}, std::string_view(&c, 1), false);
            break;
        }
        case 's':
        case 'S': {
            const bool wide =
                conversion.type == 'S' ? conversion.size != 'h' : conversion.size == 'l';
            if (wide) {
                const auto *text = va_arg(args, const char16_t *);
                if (!text) {
                    PutField(out, conversion, {}, Limited("(null)", conversion.precision), false);
                    break;
                }
                // Precision has already been applied to the wide text, so the converted string is
                // not cut again.
                const std::string ansi = AnsiFromUtf16(WideText(text, conversion.precision));
                PutField(out, conversion, {}, ansi, false);
            } else {
                const char *text = va_arg(args, const char *);
                if (!text)
                    text = "(null)";
                // Never read further than can be printed or than the precision allows.
                const std::size_t limit = conversion.precision >= 0
                                              ? static_cast<std::size_t>(conversion.precision)
                                              : kOutputCap;
                PutField(out, conversion, {}, std::string_view(text, strnlen(text, limit)), false);
            }
            break;
        }
        default:
            // Takes no argument, so the conversions after it still read their own.
            out.Put(
                conversion.type); // "%%", and any letter the formatter does not know, stand as is
            break;
        }
    }
    return out.Finish();
}

} // namespace
} // namespace hostwin::user

// A null buffer fails with an error code set, while a null format gives an empty string and 0.
// wsprintfA relies on these checks too.
int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
    hostwin::core::Init();
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!format) {
        buffer[0] = '\0';
        return 0;
    }
    va_list copy;
    // Format consumes the copy. Where va_list is an array type, passing args itself would move the
    // caller's own list forward.
    va_copy(copy, args);
    const int length = hostwin::user::Format(buffer, format, copy);
    va_end(copy);
    return length;
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const int length = wvsprintfA(buffer, format, args);
    va_end(args);
    return length;
}
