#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

#ifdef __EMSCRIPTEN__
// wasm under node has no mounts: every mount is refused, so the tests that need one skip themselves.
inline int mount(const char*, const char*, const char*, unsigned long, const void*) {
    errno = ENOSYS;
    return -1;
}
inline int umount2(const char*, int) {
    errno = ENOSYS;
    return -1;
}
#endif

/// A small tmpfs mounted on a fresh folder for the length of a test, to make a disk full or read-only.
/// Mounting needs privileges: where the kernel refuses, ok() is false and why() says what it said.
class ScratchMount {
  public:
    explicit ScratchMount(size_t bytes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "scratch-mount-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = "cannot mount a tmpfs (" + std::string(std::strerror(errno)) + ")";
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) rmdir(path_.c_str());
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }

    /// Fills the free space with one file; true when a write then fails for want of space.
    bool Fill() {
        const std::string filler = path_ + "/.filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return false;
        const std::vector<char> block(4096, 'f');
        bool full = false;
        for (;;) {
            const ssize_t n = write(fd, block.data(), block.size());
            if (n < 0) {
                full = errno == ENOSPC;
                break;
            }
            if (n == 0) break;
        }
        // Partial pages are left too: one byte at a time until nothing fits.
        while (full && write(fd, block.data(), 1) == 1) {
        }
        close(fd);
        return full;
    }
    /// Frees the space taken by Fill().
    void Unfill() { unlink((path_ + "/.filler").c_str()); }
    /// Remounts read-only; true on success.
    bool MakeReadOnly() {
        return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    /// Remounts writable again; true on success.
    bool MakeWritable() { return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, nullptr) == 0; }

  private:
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace test_support

/// Skips the running test when `m` (a ScratchMount) could not be mounted.
#define SKIP_UNLESS_MOUNTED(m)                                                    \
    do {                                                                          \
        if (!(m).ok()) GTEST_SKIP() << "needs a tmpfs mount here: " << (m).why(); \
    } while (0)
