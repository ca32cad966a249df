#include "InstanceLink.h"

#include <windows.h>

#include <iostream>

#include "ObjectName.h"
#include "win32/WindowsText.h"

InstanceLink::~InstanceLink() {
    if (event_ != nullptr) CloseHandle(event_);
}

bool InstanceLink::listen(const std::filesystem::path& socketPath) {
    // An auto-reset event: any number of knocks before the next poll count once.
    HANDLE event =
        CreateEventW(nullptr, FALSE, FALSE, kernelObjectName(L"raise", socketPath).c_str());
    if (event == nullptr) {
        std::cerr << "Corvane: cannot listen for later starts: " << windows_text::lastErrorMessage()
                  << '\n';
        return false;
    }
    if (event_ != nullptr) CloseHandle(event_);
    event_ = event;
    path_ = socketPath;
    return true;
}

bool InstanceLink::takeRaiseRequest() {
    return event_ != nullptr && WaitForSingleObject(event_, 0) == WAIT_OBJECT_0;
}

bool InstanceLink::knock(const std::filesystem::path& socketPath) {
    HANDLE event =
        OpenEventW(EVENT_MODIFY_STATE, FALSE, kernelObjectName(L"raise", socketPath).c_str());
    if (event == nullptr) return false;
    // The running instance may take the foreground: this start has it now.
    AllowSetForegroundWindow(ASFW_ANY);
    const bool set = SetEvent(event) != FALSE;
    CloseHandle(event);
    return set;
}
