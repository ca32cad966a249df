// Windows form of writeFileAtomically: the same temporary-file-and-rename
// scheme with the Win32 calls. MoveFileEx with MOVEFILE_REPLACE_EXISTING
// replaces the target in one step; MOVEFILE_WRITE_THROUGH returns only once
// the move is on the disk.
#include "AtomicFile.h"

#include <windows.h>

#include <algorithm>

#include <string>

#include "win32/WindowsText.h"

namespace {

std::string reason(const char* what) {
    return std::string(what) + ": " + windows_text::lastErrorMessage();
}

} // namespace

std::string writeFileAtomically(const std::filesystem::path& target, std::string_view contents) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // The name is made unique by the process id and a counter; CREATE_NEW fails
    // rather than reuse a name another writer holds.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = (folder / (L"." + target.filename().wstring() + L"." +
                          std::to_wstring(GetCurrentProcessId()) + L"." +
                          std::to_wstring(++counter) + L".tmp"))
                   .wstring();
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) return reason("cannot create a temporary file");

    std::string error;
    while (error.empty() && !contents.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, contents.data(), chunk, &written, nullptr))
            error = reason("cannot write");
        contents.remove_prefix(written);
    }
    if (error.empty() && !FlushFileBuffers(file)) error = reason("cannot flush");
    if (!CloseHandle(file) && error.empty()) error = reason("cannot close");
    if (error.empty() && !MoveFileExW(temp.c_str(), target.wstring().c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = reason("cannot rename");
    if (!error.empty()) DeleteFileW(temp.c_str());
    return error;
}
