// Text helpers shared by the areas: names compare without regard to case, as Windows does.
#pragma once

#include <string>
#include <string_view>

namespace hostwin::core {

char AsciiLower(char c);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string LowerCopy(std::string_view s);
void LowerInPlace(std::string &text); // A-Z only, as AsciiLower
// Copies `text` into a caller's buffer of `capacity` bytes as Windows does: at most
// capacity - 1 characters and a terminator. Gives the number of characters copied.
int CopyOut(std::string_view text, char *buffer, int capacity);

} // namespace hostwin::core
