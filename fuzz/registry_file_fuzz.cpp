// Any bytes as the runtime's registry file: every value the reader takes from it reads back
// through the registry calls with its type and data, and one value written back leaves each
// of them in the file as it was (nothing readable is lost by a write).
#include <windows.h>

#include <hostwin/testing.h>

#include "fuzz_home.h"

#include "advapi/registry_store.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string file_path;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// A new file each time: the registry takes a replaced file for a changed one.
void WriteFile(const std::uint8_t *data, std::size_t size) {
    unlink(file_path.c_str());
    const int fd = open(file_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Not the registry's fault (its home went away under the run, for one): say which.
        std::fprintf(stderr, "registry_file_fuzz: cannot write %s: %s\n", file_path.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    Check(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
    close(fd);
}

std::string ReadFile() {
    std::string text;
    const int fd = open(file_path.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0);
    char buffer[8192];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// The registry calls' view of one key's values: each must be there, as the reader took it.
// The key is opened once for all of them, as a program reads its settings.
void CheckReadable(const hostwin::advapi::Key &key) {
    if (key.values.empty())
        return;
    const std::string &path = key.path;
    const auto slash = path.find('\\');
    const std::string root_name = path.substr(0, slash);
    const HKEY root = root_name == "HKEY_CURRENT_USER" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY opened = root;
    const bool sub = slash != std::string::npos && slash + 1 < path.size();
    if (sub)
        Check(RegOpenKeyExA(root, path.c_str() + slash + 1, 0, KEY_READ, &opened) == ERROR_SUCCESS);
    // One call a value, with room for exactly the data the reader took: a larger value fails
    // with ERROR_MORE_DATA, and the call gives back the type and size it found.
    std::vector<BYTE> data;
    for (const auto &value : key.values) {
        DWORD type = 0;
        const auto size = static_cast<DWORD>(value.data.size());
        const char *name = value.name.empty() ? nullptr : value.name.c_str();
        data.assign(size + 1, 0);
        DWORD got = size;
        Check(RegQueryValueExA(opened, name, nullptr, &type, data.data(), &got) == ERROR_SUCCESS);
        Check(type == value.type && got == size &&
              (size == 0 || std::memcmp(data.data(), value.data.data(), size) == 0));
    }
    if (sub)
        Check(RegCloseKey(opened) == ERROR_SUCCESS);
}

bool SameValue(const hostwin::advapi::Value *a, const hostwin::advapi::Value &b) {
    return a && a->type == b.type && a->data == b.data;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    file_path = fuzz_home::Make("registry-file") + "/registry.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using hostwin::advapi::Store;
    WriteFile(data, size);
    const Store before = Store::Parse(std::string_view(reinterpret_cast<const char *>(data), size));
    for (const auto *key : before.Keys())
        CheckReadable(*key);

    HKEY written = nullptr;
    Check(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &written, nullptr) == ERROR_SUCCESS);
    const char text[] = "written";
    Check(RegSetValueExA(written, "Value", 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                         sizeof text) == ERROR_SUCCESS);
    Check(RegCloseKey(written) == ERROR_SUCCESS);

    const Store after = Store::Parse(ReadFile());
    for (const auto *key : before.Keys()) {
        const auto *kept = after.Find(key->path);
        Check(kept != nullptr);
        for (const auto &value : key->values)
            if (strcasecmp(key->path.c_str(), "HKEY_CURRENT_USER\\Software\\Fuzz") != 0 ||
                strcasecmp(value.name.c_str(), "Value") != 0)
                Check(SameValue(kept->Find(value.name), value));
    }
    const auto *fuzz = after.Find("HKEY_CURRENT_USER\\Software\\Fuzz");
    Check(fuzz && fuzz->Find("Value") && fuzz->Find("Value")->type == REG_SZ);
    // One process runs every input: keep its records from growing, and leave the registry's
    // cache holding the same (empty) contents after each input, so that an input's blocks
    // balance and the leak check has no reason to run it again.
    hostwin::testing::ClearCalls();
    WriteFile(nullptr, 0);
    HKEY any = nullptr;
    Check(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fuzz", 0, KEY_READ, &any) ==
          ERROR_FILE_NOT_FOUND);
    return 0;
}
