#pragma once

#include <windows.h>

#include <functional>

#include "DocumentDialogs.h"

// The File menu's questions as the system's common dialogs and message boxes,
// owned by the window the function returns (may be null).
class Win32DocumentDialogs final : public DocumentDialogs {
public:
    explicit Win32DocumentDialogs(std::function<HWND()> owner) : owner_(std::move(owner)) {}

    std::optional<std::filesystem::path> askOpenPath(const FileKind& kind) override;
    std::optional<std::filesystem::path> askSavePath(const std::string& title,
                                                     const std::string& suggestedName,
                                                     const FileKind& kind) override;
    Answer askSaveChanges(const std::string& documentName) override;
    void showMessage(const std::string& message, const std::string& caption) override;

private:
    std::function<HWND()> owner_;
};
