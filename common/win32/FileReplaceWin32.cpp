// Windows: files carry no POSIX permissions (a new file inherits the folder's
// access list, as the temporary file already did), and rename() refuses an
// existing target, so the move goes through MoveFileEx.
#include "FileReplace.h"

#include <windows.h>

#include "win32/WindowsText.h"

namespace file_replace {

void giveNewFilePermissions(int) {}

std::string moveOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (MoveFileExW(from.wstring().c_str(), to.wstring().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return windows_text::lastErrorMessage();
}

} // namespace file_replace
