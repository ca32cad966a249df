/*
 * Passes a bare signal between two processes over a Unix-domain socket: the connection itself is
 * the message, and no byte is sent. listen has to succeed before takeRaiseRequest can report
 * anything, while knock is static and works without an object. fd_ is -1 while nothing is
 * listening, and both the destructor and the poll rely on that.
 */
#include "InstanceLink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool address(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string& s = path.native();
    // sun_path must also hold the closing NUL, so a path exactly as long as the array is refused.
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

} // namespace

InstanceLink::~InstanceLink() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(path_.c_str());
}

bool InstanceLink::listen(const std::filesystem::path& socketPath) {
    sockaddr_un addr;
    if (!address(socketPath, addr)) {
        std::cerr << "Corvane: the path " << socketPath
                  << " is too long for a socket; a second start cannot raise this window\n";
        return false;
    }
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // Only the instance holding the single-instance lock gets here, so a file
    // left at this path is from a process that is gone.
    ::unlink(socketPath.c_str());
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0) {
        // The message comes before close, which may change errno.
        std::cerr << "Corvane: cannot listen on " << socketPath << ": " << std::strerror(errno)
                  << '\n';
        ::close(fd_);
        // Keeps the destructor from closing the descriptor a second time.
        fd_ = -1;
        return false;
    }
    path_ = socketPath;
    return true;
}

bool InstanceLink::takeRaiseRequest() {
    if (fd_ < 0) return false;
    bool knocked = false;
    // Empties the queue, so several knocks count as one request. The listening socket is
    // non-blocking: accept4 fails once nobody waits, which ends the loop.
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        knocked = true;
        ::close(client);
    }
    return knocked;
}

bool InstanceLink::knock(const std::filesystem::path& socketPath) {
    sockaddr_un addr;
    if (!address(socketPath, addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The connection succeeds once the kernel has queued it, before the running instance polls.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}
