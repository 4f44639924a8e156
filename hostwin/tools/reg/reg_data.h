// Registry data as reg reads it from /d and shows it in a query.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostwin::reg {

// REG_SZ, REG_DWORD, ... (any case) to the type's number; nullopt for a type reg does not take.
std::optional<DWORD> TypeByName(std::string_view name);
const char *TypeName(DWORD type);

enum class DataError { None, Number, Hex };

// The bytes stored for /d `text` of `type`; `separator` splits REG_MULTI_SZ items ('\0': the
// two characters "\0" do).
std::vector<BYTE> Encode(DWORD type, std::string_view text, char separator, DataError &error);

// A value's data as a query line shows it.
std::string Show(DWORD type, const std::vector<BYTE> &data);

} // namespace hostwin::reg
