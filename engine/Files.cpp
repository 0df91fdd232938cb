#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

std::string Reason(const std::string& step, const std::string& path, int err) {
    return step + " " + path + ": " + std::strerror(err);
}

}  // namespace

FileRead ReadWholeFile(const std::string& path) {
    FileRead result;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) result.error = Reason("cannot look at", path, errno);
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = path + " is a folder, not a file";
        return result;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = Reason("cannot open", path, errno);
        return result;
    }
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = Reason("cannot read", path, errno);
            close(fd);
            return result;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    result.bytes = std::move(bytes);
    return result;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string tmp = path + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot create", tmp, errno);
        return false;
    }
    auto fail = [&](const std::string& step, int err, bool open) {
        error = Reason(step, tmp, err);
        if (open) close(fd);
        unlink(tmp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write", n < 0 ? errno : EIO, true);
        done += static_cast<size_t>(n);
    }
    // A full disk may only show when the data reaches it, so the sync and the close are checked too.
    if (fsync(fd) != 0) return fail("cannot sync", errno, true);
    if (close(fd) != 0) return fail("cannot close", errno, false);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(tmp.c_str());
        error = "cannot rename " + tmp + " to " + path + ": " + std::strerror(err);
        return false;
    }
    // The rename itself is made durable by syncing the folder; where that is not possible the new file
    // is complete anyway.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace engine
