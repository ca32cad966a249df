#pragma once

#include <filesystem>

// Lets a second start of the program ask the running one to come to the
// front: on POSIX the running instance listens on a Unix-domain socket in the
// settings folder, a later start connects to it and exits; on Windows the
// socket is a named event whose name is made from the socket path.
// Non-blocking throughout, so the running instance can poll from its
// user-interface timer.
class InstanceLink {
public:
    InstanceLink() = default;
    ~InstanceLink();
    InstanceLink(const InstanceLink&) = delete;
    InstanceLink& operator=(const InstanceLink&) = delete;

    // Running instance: replaces a stale socket file and listens. Returns false
    // (with a line on stderr) when the socket cannot be created.
    bool listen(const std::filesystem::path& socketPath);
    // Running instance: true when one or more later starts knocked since the
    // last call.
    bool takeRaiseRequest();

    // Later start: knocks; false when nobody listens.
    static bool knock(const std::filesystem::path& socketPath);

private:
#ifdef _WIN32
    void* event_ = nullptr; // HANDLE
#else
    int fd_ = -1;
#endif
    std::filesystem::path path_;
};
