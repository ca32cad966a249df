/*
 * Everything is written to a hidden sibling of the target, which replaces it only once complete.
 * The first step to fail leaves its text in one error string, so that a single exit removes the
 * temporary file and reports it.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A signal stopped the call before it wrote anything, so the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked: 10 of 30 leaves 20 for the next round.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing, so it is ignored.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string writeFileAtomically(const std::filesystem::path& target, std::string_view contents) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Staying in the target's folder keeps the rename within one file system. mkstemp replaces the
    // six X in place, so temp then holds the real name.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return reason("cannot create a temporary file");

    std::string error;
    if (!writeAll(fd, contents))
        error = reason("cannot write");
    else if (::fchmod(fd, 0644) != 0)
        error = reason("cannot set permissions");
    else if (::fsync(fd) != 0)
        error = reason("cannot flush");
    // Closes after a failure too, but keeps the earlier error's text.
    if (::close(fd) != 0 && error.empty()) error = reason("cannot close");
    if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        error = reason("cannot rename");
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    syncFolder(folder);
    return {};
}
