#include "dos_listing.h"

#include "core/file_signature.h"
#include "core/text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <linux/magic.h>
#include <sys/vfs.h>

namespace hostwin::kernel::dos {
namespace {

// A directory's change time moves whenever an entry in it comes, goes or is renamed, but only
// in steps of the file system's clock. A listing is kept only when the directory had settled
// when it was read: a change made later, in the same step, could not be told from none.
constexpr std::size_t kMostListings = 64;
constexpr std::size_t kMostNames = 4096;

struct Listing {
    core::FileSignature directory;
    std::vector<std::string> names; // in byte order
};

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, Listing> listings;
};

// Never destroyed: exit handlers may still open files.
Cache &Listings() {
    static auto *cache = new Cache();
    return *cache;
}

bool StillValid(const Listing &listing, const struct stat &st) {
    return listing.directory == core::SignatureOf(st);
}

// File systems known to stamp a directory at every change of its entries; elsewhere (network
// and user-space file systems among them) each lookup reads the directory again.
bool StampsItsDirectories(const std::string &dir) {
    struct statfs info {};
    if (statfs(dir.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

std::optional<std::string> Pick(const std::vector<std::string> &sorted, const std::string &name) {
    if (std::binary_search(sorted.begin(), sorted.end(), name))
        return name;
    for (const std::string &candidate : sorted)
        if (core::EqualsNoCase(candidate, name))
            return candidate;
    return std::nullopt;
}

} // namespace

std::optional<std::string> MatchEntry(const std::string &dir, const struct stat &dir_status,
                                      const std::string &name) {
    Cache &cache = Listings();
    {
        std::lock_guard lock(cache.mutex);
        const auto it = cache.listings.find(dir);
        if (it != cache.listings.end()) {
            if (StillValid(it->second, dir_status))
                return Pick(it->second.names, name);
            cache.listings.erase(it);
        }
    }

    // The exact spelling is one look away; the path is made without a heap block, as this
    // runs for nearly every name a program opens.
    char exact[PATH_MAX];
    const int length = std::snprintf(exact, sizeof exact, "%s/%s", dir.c_str(), name.c_str());
    struct stat st;
    if (length > 0 && static_cast<std::size_t>(length) < sizeof exact && lstat(exact, &st) == 0)
        return name;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    DIR *stream = opendir(dir.c_str());
    if (!stream)
        return std::nullopt;
    Listing listing;
    listing.directory = core::SignatureOf(dir_status);
    while (const dirent *entry = readdir(stream)) {
        const std::string_view candidate = entry->d_name;
        if (candidate != "." && candidate != "..")
            listing.names.emplace_back(candidate);
    }
    closedir(stream);
    std::sort(listing.names.begin(), listing.names.end());
    auto match = Pick(listing.names, name);

    if (core::Settled(dir_status, now) && listing.names.size() <= kMostNames &&
        StampsItsDirectories(dir)) {
        std::lock_guard lock(cache.mutex);
        if (cache.listings.size() >= kMostListings)
            cache.listings.erase(cache.listings.begin());
        cache.listings.insert_or_assign(dir, std::move(listing));
    }
    return match;
}

} // namespace hostwin::kernel::dos
