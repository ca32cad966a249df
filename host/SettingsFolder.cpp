// Where the settings live on Linux: $XDG_DATA_HOME/Corvane or
// ~/.local/share/Corvane (see settings_file::folderFor).
#include "SettingsFile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace settings_file {

std::filesystem::path defaultFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return folderFor(std::getenv("XDG_DATA_HOME"), home);
}

} // namespace settings_file
