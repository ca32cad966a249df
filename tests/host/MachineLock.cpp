/*
 * Gives one holder at a time a named lock under /tmp: the constructor waits for flock, and closing
 * the descriptor releases it.
 */
#include "MachineLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

MachineLock::MachineLock(const std::string& name) {
    const std::string path = "/tmp/" + name + ".lock";
    // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and could keep
    // the lock held.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    ::fchmod(fd_, 0666); // whoever runs the next test may take it too
    int r;
    do
        r = ::flock(fd_, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

MachineLock::~MachineLock() {
    if (fd_ >= 0) ::close(fd_);
}
