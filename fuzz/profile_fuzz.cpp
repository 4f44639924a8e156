// Arbitrary bytes as velmora.ini: the reads the settings store makes stay inside their 80-byte
// buffers and leave terminated text, and a write over whatever the file held reads back.
#include <hostwin/testing.h>

#include "fuzz_home.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char kSection[] = "Velmora Screen Saver";
const char kIni[] = "velmora.ini";
constexpr DWORD kSize = 80;

std::string ini_path;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// The buffer is a heap block of exactly the size the call is told, so that the sanitizer
// stops at the first byte written past it.
std::string ReadString(LPCSTR section, LPCSTR key, LPCSTR fallback) {
    const auto buffer = std::make_unique<char[]>(kSize);
    std::memset(buffer.get(), 'x', kSize);
    const DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.get(), kSize, kIni);
    Check(std::memchr(buffer.get(), '\0', kSize) != nullptr);
    if (section && key) {
        Check(n <= kSize - 1);
        Check(std::strlen(buffer.get()) == n);
    } else {
        // A list: names ending in NUL, and the list in one more; a list cut at the end of the
        // buffer counts the cut name's NUL as the last but one.
        Check(n <= kSize - 1);
        Check(buffer[n] == '\0');
        Check(n == 0 || buffer[n - 1] == '\0' || (n + 1 < kSize && buffer[n + 1] == '\0'));
    }
    return std::string(buffer.get());
}

// Over the file the last input left, which is always a regular file of mode 0644 (a write
// keeps the mode of the file it replaces).
void WriteIni(const std::uint8_t *data, std::size_t size) {
    const int fd = open(ini_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        Check(n > 0);
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_home::Make("profile");
    ini_path = hostwin::testing::WindowsDirectoryPath() + "/" + kIni;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    WriteIni(data, size);
    GetPrivateProfileIntA(kSection, "Speed", 500, kIni);
    GetPrivateProfileIntA(kSection, "Sound", 1, kIni);
    ReadString(kSection, "WavFile", "c:\\Program Files\\Velmora\\Velmply.wav");
    ReadString(kSection, "BitFile", "c:\\Program Files\\Velmora\\Velmora.bmp");
    ReadString(kSection, nullptr, "");
    ReadString(nullptr, nullptr, "");

    const char picture[] = "c:\\fuzz\\picture.bmp";
    Check(WritePrivateProfileStringA(kSection, "BitFile", picture, kIni));
    Check(ReadString(kSection, "BitFile", "") == picture);
    Check(WritePrivateProfileStringA(kSection, "Speed", "4294967295", kIni));
    Check(GetPrivateProfileIntA(kSection, "Speed", 500, kIni) == 4294967295u);
    Check(ReadString(kSection, "BitFile", "") == picture); // the other write stays
    Check(WritePrivateProfileStringA(kSection, "BitFile", nullptr, kIni));
    Check(ReadString(kSection, "BitFile", "gone") == "gone");
    // One process runs every input: keep its records from growing.
    hostwin::testing::ClearCalls();
    return 0;
}
