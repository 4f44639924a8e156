// The registry's open key handles and the operations behind the Reg* functions.
#pragma once

#include <windows.h>

namespace hostwin::advapi {

// Opens (or with `create`, makes) `sub` below `base`; `disposition` may be null.
LSTATUS OpenKeyAt(HKEY base, LPCSTR sub, REGSAM desired, bool create, PHKEY result,
                  LPDWORD disposition);
LSTATUS QueryValue(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD size);
LSTATUS SetValue(HKEY key, LPCSTR name, DWORD type, const BYTE *data, DWORD size);
LSTATUS DeleteValue(HKEY key, LPCSTR name);
LSTATUS CloseKey(HKEY key);

// Key handles opened and not yet closed.
int OpenKeyCount();

} // namespace hostwin::advapi
