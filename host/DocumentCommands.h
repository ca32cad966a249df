#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "DocumentDialogs.h"

class Corvane;
class EditHistory;

// The File menu's commands on the instrument's whole state: New, Open, Save,
// Save As and the two MIDI exports, with the document's file name and whether
// the state differs from what was last opened or saved. The state goes in and
// out through the plug-in's state interface only. User-interface thread only.
class DocumentCommands {
public:
    static constexpr const char* kCantOpenCaption = "Cannot open";
    static constexpr const char* kCantSaveCaption = "Cannot save";

    // `defaultState`: the state New returns to (the start-up defaults).
    // `loaded` runs after a state was loaded, for the editor to follow it.
    DocumentCommands(Corvane& plugin, DocumentDialogs& dialogs, std::string defaultState,
                     std::function<void()> loaded);

    // The state now in the instrument counts as unmodified (after the session
    // was restored at start).
    void markUnmodified();
    // New and Open become steps of this history, which they start anew (null: none).
    void setHistory(EditHistory* history) { history_ = history; }

    void newDocument();
    void open();
    // Open without asking for the file (the path comes from elsewhere).
    bool openPath(const std::filesystem::path& path);
    bool save();
    bool saveAs();
    void exportPattern();
    void exportChain();

    bool modified() const;
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // "Corvane" for an untitled unmodified document, else "NAME[*] - Corvane".
    std::string windowTitle() const;

private:
    // Offers to save unsaved changes; false when the user cancelled.
    bool settleChanges();
    bool writeTo(const std::filesystem::path& path);
    void exportMidi(bool chain);
    std::string documentName() const;

    Corvane& plugin_;
    DocumentDialogs& dialogs_;
    std::string defaultState_;
    std::function<void()> loaded_;
    std::optional<std::filesystem::path> path_;
    std::string savedState_; // what the file (or the untitled start) holds
    EditHistory* history_ = nullptr;
};
