#include "InstanceLock.h"

#include <windows.h>

#include "ObjectName.h"

InstanceLock::~InstanceLock() {
    if (mutex_ != nullptr) CloseHandle(mutex_); // the last handle frees the name
}

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& lockFile) {
    // Whoever creates the mutex is the one instance; a later CreateMutex opens
    // the existing one and says so. The system closes the handle of a process
    // that ends in any way.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kernelObjectName(L"instance", lockFile).c_str());
    if (mutex == nullptr) return Result::Unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Result::HeldElsewhere;
    }
    if (mutex_ != nullptr) CloseHandle(mutex_);
    mutex_ = mutex;
    return Result::Acquired;
}
