#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// A plug-in file loaded as a module (a shared object here, a DLL on Windows)
// for the tests' hosts: opened once, closed again by the destructor, after
// the host has let go of everything the module made.
class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule() {
        if (handle_ == nullptr) return;
#ifdef _WIN32
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Loads the file; false with the loader's reason in `error` when it fails.
    bool open(const std::string& path, std::string& error) {
#ifdef _WIN32
        handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
        if (handle_ == nullptr)
            error = "LoadLibrary failed, error " + std::to_string(GetLastError());
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) error = dlerror();
#endif
        return handle_ != nullptr;
    }
    bool isOpen() const {
        return handle_ != nullptr;
    }
    // The loader's handle, for entry points that take it (VST3's ModuleEntry).
    void* handle() const {
        return handle_;
    }

    // The exported symbol's address; null when the module has none or is not open.
    void* address(const char* name) const {
        if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
        return dlsym(handle_, name);
#endif
    }
    // The same address as a pointer of type T (a function's or an object's).
    template <class T> T symbol(const char* name) const {
        return reinterpret_cast<T>(address(name));
    }

private:
    void* handle_ = nullptr;
};
