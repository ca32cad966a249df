/*
 * Finds the folder of the binary that contains this code by asking the system which module holds
 * the address of moduleFolder itself. The lookup runs on the first call and its result, even an
 * empty one, is kept for later calls.
 */
#include "Vst3Module.h"

#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vst3 {

std::filesystem::path moduleFolder() {
    static const std::filesystem::path folder = [] {
    // The module holding this very function.
#ifdef _WIN32
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&moduleFolder), &module))
            return std::filesystem::path();
        wchar_t path[MAX_PATH * 4];
        const DWORD n = GetModuleFileNameW(module, path, static_cast<DWORD>(std::size(path)));
        // A result as long as the buffer means a truncated path, so it counts as unknown.
        if (n == 0 || n >= std::size(path)) return std::filesystem::path();
        return std::filesystem::path(path).parent_path();
#else
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr)
            return std::filesystem::path();
        return std::filesystem::path(info.dli_fname).parent_path();
#endif
    }();
    return folder;
}

} // namespace vst3
