#include "core/post_channel.h"

#include "core/private_files.h"

#include "core/process_identity.h"
#include "core/runtime.h"
#include "core/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hostwin::core::post {

namespace {

constexpr std::uint32_t kMagic = 0x54534F50; // "POST"
constexpr std::uint32_t kVersion = 1;
// Taken per look at most, so that a flood cannot hold the program in its message loop.
constexpr int kMaxPerTake = 256;

struct Wire {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t handle;
    std::uint32_t message;
    std::uint64_t wparam;
    std::uint64_t lparam;
};
static_assert(sizeof(Wire) == 32);

std::string NameOf(pid_t pid, std::uint64_t start) {
    char name[48];
    std::snprintf(name, sizeof name, "%d-%llu", static_cast<int>(pid),
                  static_cast<unsigned long long>(start));
    return name;
}

// The home's folder of sockets, made if need be; refused unless it is a real folder of this
// user's that no one else may enter.
UniqueFd OpenFolder(bool create) {
    const auto home = DataDirectory();
    if (home.empty())
        return {};
    const std::string path = (home / "post").string();
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.Valid() || fstat(dir.Get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
        return {};
    if ((st.st_mode & 077) != 0 && fchmod(dir.Get(), 0700) != 0)
        return {};
    return dir;
}

// A socket's address through the folder's descriptor: short whatever the home's path is.
bool AddressOf(int dir, const std::string &name, sockaddr_un &address) {
    address = {};
    address.sun_family = AF_UNIX;
    const int n = std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s",
                                dir, name.c_str());
    return n > 0 && static_cast<std::size_t>(n) < sizeof address.sun_path;
}

// Sockets left by processes that ended without their exit handlers.
void SweepLeftovers(int dir) {
    const int copy = dup(dir);
    DIR *listing = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!listing) {
        if (copy >= 0)
            CloseFd(copy);
        return;
    }
    while (const dirent *entry = readdir(listing)) {
        int pid = 0;
        unsigned long long start = 0;
        char tail = 0;
        if (std::sscanf(entry->d_name, "%d-%llu%c", &pid, &start, &tail) != 2 || pid <= 0)
            continue;
        if (!Alive(pid, start))
            unlinkat(dir, entry->d_name, 0);
    }
    closedir(listing);
}

struct Channel {
    UniqueFd socket;
    UniqueFd dir;
    std::string name;
    pid_t owner = 0;
};

Channel &TheChannel() {
    // Never destroyed: exit handlers may still post.
    static auto *channel = new Channel();
    return *channel;
}

void RemoveOwnSocket() {
    Channel &c = TheChannel();
    // A forked child runs its parent's exit handlers too: the socket is the parent's.
    if (c.owner == Me().pid && c.dir.Valid())
        unlinkat(c.dir.Get(), c.name.c_str(), 0);
}

} // namespace

bool Open() {
    Channel &c = TheChannel();
    if (c.owner == Me().pid)
        return c.socket.Valid();
    if (c.owner != 0) {
        // A forked child: the descriptors are its parent's to read, not its own.
        (void)c.socket.Release();
        (void)c.dir.Release();
    }
    c.owner = Me().pid;
    UniqueFd dir = OpenFolder(true);
    if (!dir.Valid())
        return false;
    UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int on = 1;
    if (!socket.Valid() || setsockopt(socket.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
        return false;
    SweepLeftovers(dir.Get());
    const std::string name = NameOf(Me().pid, Me().start);
    sockaddr_un address;
    if (!AddressOf(dir.Get(), name, address))
        return false;
    // A socket of that name is a leftover of a process that had this pid and start (a boot
    // ago): no live process owns it.
    unlinkat(dir.Get(), name.c_str(), 0);
    if (bind(socket.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    // The socket takes its mode from the umask; the folder keeps others out, and the socket is
    // made 0600 as well, like every file of the home.
    fchmodat(dir.Get(), name.c_str(), kPrivateFileMode, 0);
    c.socket = std::move(socket);
    c.dir = std::move(dir);
    c.name = name;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(RemoveOwnSocket);
    }
    return true;
}

bool Send(pid_t pid, std::uint64_t start, const Posted &message) {
    if (pid <= 0)
        return false;
    const UniqueFd dir = OpenFolder(false);
    sockaddr_un address;
    if (!dir.Valid() || !AddressOf(dir.Get(), NameOf(pid, start), address))
        return false;
    const UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valid())
        return false;
    const Wire wire{kMagic,          kVersion,       message.handle,
                    message.message, message.wparam, message.lparam};
    const ssize_t sent = RetryInterrupted([&] {
        return sendto(socket.Get(), &wire, sizeof wire, MSG_NOSIGNAL,
                      reinterpret_cast<const sockaddr *>(&address), sizeof address);
    });
    return sent == static_cast<ssize_t>(sizeof wire);
}

std::vector<Posted> Take() {
    std::vector<Posted> taken;
    const int fd = ReceiveFd();
    if (fd < 0)
        return taken;
    for (int i = 0; i < kMaxPerTake; ++i) {
        // One byte more than a message: a longer datagram shows as cut short.
        unsigned char bytes[sizeof(Wire) + 1];
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(ucred))];
        iovec io{bytes, sizeof bytes};
        msghdr header{};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t n =
            RetryInterrupted([&] { return recvmsg(fd, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC); });
        if (n < 0)
            break; // EAGAIN: nothing more
        if (n != static_cast<ssize_t>(sizeof(Wire)) ||
            (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
            continue;
        const cmsghdr *cmsg = CMSG_FIRSTHDR(&header);
        if (!cmsg || cmsg->cmsg_level != SOL_SOCKET || cmsg->cmsg_type != SCM_CREDENTIALS ||
            cmsg->cmsg_len != CMSG_LEN(sizeof(ucred)))
            continue;
        ucred sender{};
        std::memcpy(&sender, CMSG_DATA(cmsg), sizeof sender);
        if (sender.uid != getuid())
            continue;
        Wire wire{};
        std::memcpy(&wire, bytes, sizeof wire);
        if (wire.magic != kMagic || wire.version != kVersion || wire.handle == 0)
            continue;
        taken.push_back({wire.handle, wire.message, wire.wparam, wire.lparam});
    }
    return taken;
}

int ReceiveFd() {
    const Channel &c = TheChannel();
    return c.owner == Me().pid && c.socket.Valid() ? c.socket.Get() : -1;
}

} // namespace hostwin::core::post
