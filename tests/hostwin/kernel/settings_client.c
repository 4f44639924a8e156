/* A user's process on the runtime, for tests that run it as one user or another:
 *   settings_client write VALUE   saves VALUE as the setting and as the registry value
 *   settings_client read          prints "setting=... registry=..." (empty when absent)
 * Exits 0 when every call succeeded. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#define SECTION "Saver"
#define KEY "Speed"
#define INI "velmora.ini"
#define REGISTRY_KEY "Software\\Saver"

static int Write(const char *value) {
    HKEY key = NULL;
    int ok = WritePrivateProfileStringA(SECTION, KEY, value, INI) != 0;
    if (RegCreateKeyA(HKEY_CURRENT_USER, REGISTRY_KEY, &key) != ERROR_SUCCESS)
        return 1;
    ok &= RegSetValueExA(key, KEY, 0, REG_SZ, (const BYTE *)value, (DWORD)strlen(value) + 1) ==
          ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? 0 : 1;
}

static int Read(void) {
    char setting[64] = "", registry[64] = "";
    DWORD size = sizeof registry;
    HKEY key = NULL;
    GetPrivateProfileStringA(SECTION, KEY, "", setting, sizeof setting, INI);
    if (RegOpenKeyA(HKEY_CURRENT_USER, REGISTRY_KEY, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, KEY, NULL, NULL, (BYTE *)registry, &size) != ERROR_SUCCESS)
            registry[0] = 0;
        RegCloseKey(key);
    }
    printf("setting=%s registry=%s\n", setting, registry);
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR tail, int show) {
    (void)instance, (void)previous, (void)show;
    if (strncmp(tail, "write ", 6) == 0)
        return Write(tail + 6);
    if (strcmp(tail, "read") == 0)
        return Read();
    return 2;
}
