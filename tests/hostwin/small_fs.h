// A small tmpfs of a test's own, to meet a full or read-only file system for real. Mounting
// needs the right to mount (root here and in CI); a test that cannot have one skips.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem {
  public:
    explicit SmallFileSystem(std::size_t bytes) {
        char pattern[] = "/tmp/hostwin-small-fs-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        path_ = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_)
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const {
        return mounted_;
    }
    const std::string &why() const {
        return why_;
    }
    const std::string &path() const {
        return path_;
    }

    // Writes one file until the file system has no room left.
    void Fill() const {
        const int fd = open((path_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        const std::vector<char> block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
    }

    // The same file system, from now on read-only.
    bool MakeReadOnly() const {
        return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};
