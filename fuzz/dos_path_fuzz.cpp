// Any name as a DOS path, resolved against a small real tree in the runtime's home with the
// process standing inside drive c: the name is refused, or it lands inside one of the home's
// drive folders (anywhere for a name on drive z:, the whole Linux file system), and ".." never
// climbs above a drive's root.
#include "kernel/dos_path.h"

#include "fuzz_home.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string home_path;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

void MakeFile(const fs::path &path) {
    fs::create_directories(path.parent_path());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    Check(fd >= 0);
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    home_path = fuzz_home::Make("dos-path");
    // Names that differ only in case, a file where a directory could be, a second drive.
    const fs::path c = fs::path(home_path) / "drive_c";
    MakeFile(c / "WINDOWS" / "velmora.ini");
    MakeFile(c / "Program Files" / "Velmora" / "Velmora.bmp");
    MakeFile(c / "Program Files" / "velmora" / "other.bmp");
    MakeFile(c / "work" / "deep" / "file.txt");
    MakeFile(c / "plain");
    MakeFile(fs::path(home_path) / "drive_d" / "pictures" / "a.bmp");
    MakeFile(fs::path(home_path) / "outside.txt");
    fs::current_path(c / "work" / "deep");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string name(reinterpret_cast<const char *>(data), size);
    if (name.find('\0') != std::string::npos)
        return 0; // a C string ends at its first NUL: the calls never see the rest
    const auto r = hostwin::kernel::dos::Resolve(name);
    if (r.Refused()) {
        Check(r.linux_path.empty());
        return 0;
    }
    // Drive z: is the whole Linux file system: anywhere below "/", with no ".." (nor ".") left.
    const fs::path linux_path = r.linux_path;
    if (size >= 2 && (name[0] == 'z' || name[0] == 'Z') && name[1] == ':') {
        Check(linux_path.is_absolute());
        for (const auto &part : linux_path.relative_path())
            Check(part != ".." && part != "." && !part.empty());
        return 0;
    }
    // Inside <home>/drive_<letter>, with no ".." (nor ".") left in what follows.
    const fs::path inside = linux_path.lexically_relative(home_path);
    Check(!inside.empty());
    auto part = inside.begin();
    Check(part != inside.end());
    const std::string drive = part->string();
    Check(drive.size() == 7 && drive.compare(0, 6, "drive_") == 0 && drive[6] >= 'a' &&
          drive[6] <= 'z');
    for (++part; part != inside.end(); ++part)
        Check(*part != ".." && *part != "." && !part->empty());
    return 0;
}
