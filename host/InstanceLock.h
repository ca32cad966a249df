#pragma once

#include <filesystem>

// The single-instance lock, held for the life of the process: on POSIX an
// advisory lock (flock) on a file in the settings folder, on Windows a named
// mutex whose name is made from that file's path. The kernel grants it to
// exactly one process at a time, however close together two starts are, and
// drops it when the holder ends in any way, so a crash leaves no stale lock.
class InstanceLock {
public:
    enum class Result {
        Acquired,      // this process is the one instance
        HeldElsewhere, // another process holds the lock
        Unavailable    // the lock file cannot be opened (e.g. a read-only folder)
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result acquire(const std::filesystem::path& lockFile);

private:
#ifdef _WIN32
    void* mutex_ = nullptr; // HANDLE
#else
    int fd_ = -1;
#endif
};
