#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The questions the File menu asks the user, behind an interface so that the
// commands run headless in tests. User-interface thread only.
class DocumentDialogs {
public:
    enum class Answer { Save, Discard, Cancel };
    struct FileKind {
        std::string description; // "Corvane files"
        std::string extension;   // "corvane", without the dot
    };

    virtual ~DocumentDialogs() = default;
    // A file to open, or nothing when the user cancels.
    virtual std::optional<std::filesystem::path> askOpenPath(const FileKind& kind) = 0;
    // A file to write, proposing `suggestedName`; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> askSavePath(const std::string& title,
                                                             const std::string& suggestedName,
                                                             const FileKind& kind) = 0;
    // "Save the changes to NAME first?"
    virtual Answer askSaveChanges(const std::string& documentName) = 0;
    virtual void showMessage(const std::string& message, const std::string& caption) = 0;
};
