// The runtime's home holds a user's settings and the saver's password: no other local user may
// read, replace or rename anything in it. Its folders are 0700 and its files 0600 whatever the
// umask (the umask can only take bits away, and one of 000 would give them all to everyone).
#pragma once

#include <filesystem>

#include <sys/stat.h>

namespace hostwin::core {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// Makes `dir` and each missing folder above it 0700; folders that were there keep their mode.
// True when `dir` is a directory afterwards.
bool MakePrivateFolders(const std::filesystem::path &dir);

// open(2) with O_CLOEXEC added, retried on EINTR; with O_CREAT the file is made 0600 whatever
// the umask, and one of ours found with another mode becomes 0600. -1 with errno.
int OpenPrivateFile(const std::filesystem::path &file, int flags);

// Every folder under `top` (itself included) 0700 and every file 0600: for a tree copied from
// an installed template, which carries the installed modes.
void MakeTreePrivate(const std::filesystem::path &top);

// Why a home may not be used, or null when it may: another user owns it, or others can write
// to it, so another user could replace the files in it.
const char *HomeRefusal(const struct stat &home);

} // namespace hostwin::core
