#pragma once

#include <cstdint>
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
    // A factory song, after asking about unsaved changes: opened as an
    // untitled copy (Save asks where), so the installed file is never written.
    bool openExample(const std::filesystem::path& path);
    bool save();
    bool saveAs();
    void exportPattern();
    void exportChain();

    // Quit: asks about unsaved changes as New and Open do. Save saves (false
    // when that was cancelled or failed), Don't Save puts the state back to
    // what the document holds, so that the next session starts from it;
    // false when the user cancelled.
    bool settleBeforeQuit();

    // What a session keeps of the document beside the instrument's state: its
    // file and what the file held when last opened or saved, so that after a
    // restart the song is still attached to its file and still modified.
    std::string sessionRecord() const;
    // Takes a record back (after the session's state was restored); a record
    // that does not read as one is ignored. True when it was taken.
    bool restoreSessionRecord(const std::string& record);

    // Whether the song was edited since it was opened or saved: its sound
    // settings and patterns; what playing changes (the sync mode, the chosen
    // pattern and bank) does not count, as the edit history leaves it alone.
    bool modified() const;
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // "Corvane" for an untitled unmodified document, else "NAME[*] - Corvane".
    std::string windowTitle() const;

    // Offers to save unsaved changes; false when the user cancelled.
    bool settleChanges();

private:
    bool writeTo(const std::filesystem::path& path);
    void exportMidi(bool chain);
    std::string documentName() const;

    Corvane& plugin_;
    DocumentDialogs& dialogs_;
    std::string defaultState_;
    std::function<void()> loaded_;
    std::optional<std::filesystem::path> path_;
    // `heldByPlugin`: the instrument holds this state right now.
    void setSaved(std::string state, bool heldByPlugin = true);

    std::string savedState_; // what the file (or the untitled start) holds
    uint64_t savedEdits_;    // editFingerprint of savedState_
    EditHistory* history_ = nullptr;
};
