// The runtime's ANSI code page, Windows-1252, as the narrow string calls convert to it.
#pragma once

#include <string>

namespace hostwin::user {

// The code page's byte for a Unicode character: for one the code page lacks, the byte of the
// platform's best fit (a letter without its accent), else '?'.
char AnsiFromUnicode(char32_t c);
// UTF-16 text in the code page; a surrogate pair is one character, so one '?'.
std::string AnsiFromUtf16(const std::u16string &text);

} // namespace hostwin::user
