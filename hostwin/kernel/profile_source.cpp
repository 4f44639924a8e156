// The file a profile read scans, and the text kept of the last small settings file.
#include "profile.h"

#include "core/file_signature.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <string>

#include <unistd.h>

namespace hostwin::kernel::profile {
namespace {

// A file of up to this size is kept whole; a larger one is read piece by piece each time.
constexpr std::uint64_t kKeptMost = 64 * 1024;

struct Kept {
    std::mutex lock;
    std::string path;
    core::FileSignature signature;
    std::shared_ptr<const std::string> text;
};

Kept &TheKept() {
    static Kept kept;
    return kept;
}

// The path of the file a read names, with what a stat says of it; empty when there is none.
std::string Locate(LPCSTR name, struct stat &status) {
    // Most reads name a settings file in the Windows directory under its own spelling: that
    // look needs no lookup of the name. Any other name is refused there.
    if (name)
        if (std::string path = dos::InWindowsDirectory(name);
            !path.empty() && stat(path.c_str(), &status) == 0)
            return path;
    dos::Resolved file = FileFor(name);
    if (file.Refused() || file.found != dos::Found::All ||
        stat(file.linux_path.c_str(), &status) != 0)
        return {};
    return std::move(file.linux_path);
}

} // namespace

std::shared_ptr<const std::string> KeptText(const std::string &path, const struct stat &status) {
    Kept &kept = TheKept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    if (!kept.text || kept.path != path || kept.signature != core::SignatureOf(status))
        return nullptr;
    return kept.text;
}

void KeepText(const std::string &path, const struct stat &status,
              std::shared_ptr<const std::string> text) {
    if (!text || !S_ISREG(status.st_mode) ||
        text->size() != static_cast<std::uint64_t>(status.st_size) || text->size() > kKeptMost)
        return;
    // A copy that a change could outlive unseen is not kept.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!core::ChangesAlwaysShow(path.c_str(), status, now))
        return;
    Kept &kept = TheKept();
    const std::lock_guard<std::mutex> hold(kept.lock);
    kept.path = path;
    kept.signature = core::SignatureOf(status);
    kept.text = std::move(text);
}

Source OpenForReading(LPCSTR name) {
    Source out;
    struct stat status {};
    const std::string path = Locate(name, status);
    if (path.empty() || !S_ISREG(status.st_mode))
        return out;
    if ((out.text = KeptText(path, status)))
        return out;
    out.fd.Reset(open(path.c_str(), kReadFlags));
    struct stat opened {};
    if (!out.fd.Valid() || fstat(out.fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        out.fd.Reset();
        return out;
    }
    out.size = static_cast<std::uint64_t>(std::max<off_t>(opened.st_size, 0));
    if (out.size > kKeptMost)
        return out; // read piece by piece, as it is
    // The whole file at once, to its size as the open saw it; one that changed meanwhile is
    // read as it was at the open (kept only when the bytes came to that size).
    std::string text(static_cast<std::size_t>(out.size), '\0');
    const std::size_t got = core::ReadUpTo(out.fd.Get(), text.data(), text.size());
    text.resize(got);
    out.fd.Reset();
    out.text = std::make_shared<const std::string>(std::move(text));
    if (got == out.size)
        KeepText(path, opened, out.text);
    return out;
}

} // namespace hostwin::kernel::profile
