#pragma once

#include <functional>

#include "DocumentDialogs.h"

class wxWindow;

// The File menu's questions as wxWidgets dialogs over the main window.
class WxDocumentDialogs final : public DocumentDialogs {
public:
    explicit WxDocumentDialogs(std::function<wxWindow*()> parent) : parent_(std::move(parent)) {}

    std::optional<std::filesystem::path> askOpenPath(const FileKind& kind) override;
    std::optional<std::filesystem::path> askSavePath(const std::string& title,
                                                     const std::string& suggestedName,
                                                     const FileKind& kind) override;
    Answer askSaveChanges(const std::string& documentName) override;
    void showMessage(const std::string& message, const std::string& caption) override;

private:
    std::function<wxWindow*()> parent_; // the main window, once it exists
};
