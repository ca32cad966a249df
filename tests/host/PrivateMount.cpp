/*
 * Wraps the Linux mount calls for tests that need a full or read-only file system. Nothing is
 * remembered between calls: the caller enters its own namespace first and then passes the same
 * path to each step.
 */
#include "PrivateMount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace private_mount {
namespace {

// Reads errno, so call it before anything else can change it.
std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::string enterOwnNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return failure("unshare(CLONE_NEWNS)");
    // Mounts made from here on must not reach the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failure("making / private");
    return {};
}

std::string mountTmpfs(const std::filesystem::path& at, std::size_t bytes) {
    // The error is not looked at: if the folder is missing, the mount below fails and reports it.
    std::error_code ec;
    std::filesystem::create_directories(at, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return failure("mounting a tmpfs");
    return {};
}

std::string remountReadOnly(const std::filesystem::path& at) {
    if (::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return failure("remounting read-only");
    return {};
}

void unmount(const std::filesystem::path& at) {
    ::umount2(at.c_str(), MNT_DETACH);
}

std::string fill(const std::filesystem::path& folder) {
    const std::string path = (folder / "filler").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failure("creating the filler");
    const std::vector<char> page(4096, 0);
    for (;;) {
        const ssize_t n = ::write(fd, page.data(), page.size());
        // A short write still made progress; only a failing one shows that no room is left.
        if (n > 0) continue;
        // Saved because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (n < 0 && error == ENOSPC) return {};
        // Put back for failure(), which reads it.
        errno = error;
        return failure("filling");
    }
}

} // namespace private_mount
