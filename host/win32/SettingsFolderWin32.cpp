// Where the settings live on Windows: the folder Corvane in the user's local
// application-data folder (%LOCALAPPDATA%, as the shell reports it).
#include "SettingsFile.h"

#include <windows.h>

#include <shlobj.h>

namespace settings_file {

std::filesystem::path defaultFolder() {
    std::filesystem::path base;
    wchar_t* local = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) base = local;
    CoTaskMemFree(local);
    if (base.empty()) {
        // No shell folder (a stripped-down system): the environment's value.
        if (const wchar_t* env = _wgetenv(L"LOCALAPPDATA")) base = env;
    }
    return base / "Corvane";
}

} // namespace settings_file
