/*
 * Sets a temporary file's mode and renames it with POSIX calls.
 */
#include "FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace file_replace {

void giveNewFilePermissions(int fd) {
    // The mask can only be read by setting it, hence the second call. A mask of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, static_cast<mode_t>(0666 & ~mask));
}

std::string moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return std::strerror(errno);
}

} // namespace file_replace
