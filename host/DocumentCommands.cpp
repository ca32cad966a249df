/*
 * Moves the instrument's whole state between the plug-in, files and the session record, and keeps
 * track of which state counts as saved. Commands that replace the state first settle unsaved
 * changes, then load, then set the path and the saved state, then tell the history and the editor.
 * savedState_ and savedEdits_ change together in setSaved(), and modified() compares the live
 * fingerprint with the second. A failed or cancelled step returns before the path or the saved
 * state is touched.
 */
#include "DocumentCommands.h"

#include "AtomicFile.h"
#include "Corvane.h"
#include "EditHistory.h"
#include "ParameterIds.h"
#include "PatternMidiExport.h"
#include "ReadFile.h"
#include "StateFingerprint.h"

namespace {

const DocumentDialogs::FileKind kStateFiles{"Corvane files", "corvane"};
// First line of a session record; then the file's path (empty: untitled),
// then the state the file holds, to the end.
constexpr std::string_view kRecordHeader = "Corvane song record 1\n";
const DocumentDialogs::FileKind kMidiFiles{"Standard MIDI files", "mid"};

// Appends instead of replacing, so "take.2" becomes "take.2.corvane" and no part of the typed name
// is lost. The comparison is case-sensitive.
std::filesystem::path withExtension(std::filesystem::path path, const std::string& extension) {
    if (path.extension() != "." + extension) path += "." + extension;
    return path;
}

} // namespace

// Both saved members are taken from the plug-in as it is now, so a new object starts out untitled
// and unmodified.
DocumentCommands::DocumentCommands(Corvane& plugin, DocumentDialogs& dialogs,
                                   std::string defaultState, std::function<void()> loaded)
    : plugin_(plugin), dialogs_(dialogs), defaultState_(std::move(defaultState)),
      loaded_(std::move(loaded)), savedState_(plugin.saveState()),
      savedEdits_(editFingerprint(plugin)) {}

void DocumentCommands::markUnmodified() {
    setSaved(plugin_.saveState());
}

void DocumentCommands::setSaved(std::string state, bool heldByPlugin) {
    savedState_ = std::move(state);
    if (heldByPlugin) {
        savedEdits_ = editFingerprint(plugin_);
        return;
    }
    // A state from elsewhere (a session's record of its file): its edits are
    // read on an instrument of its own.
    Corvane scratch;
    scratch.parameterReset();
    std::string reason;
    // A state that does not load leaves 0 here, which modified() then compares with the live
    // fingerprint. Loading it into plugin_ instead would overwrite the song the user is working
    // on.
    savedEdits_ = scratch.loadState(savedState_, reason) ? editFingerprint(scratch) : 0;
}

bool DocumentCommands::modified() const {
    // Asked for the window title every 100 ms: a fingerprint, no serialising.
    return editFingerprint(plugin_) != savedEdits_;
}

std::string DocumentCommands::documentName() const {
    return path_ ? path_->filename().string() : std::string("Untitled");
}

std::string DocumentCommands::windowTitle() const {
    const bool changed = modified();
    // The plain name needs both conditions: an edited song without a file shows "Untitled* -
    // Corvane".
    if (!path_ && !changed) return "Corvane";
    return documentName() + (changed ? "*" : "") + " - Corvane";
}

// True means the caller may go on and replace the state. Discard leaves the edits in the
// instrument, since the load that follows overwrites them; a Save that fails or is cancelled
// returns false and so stops the command.
bool DocumentCommands::settleChanges() {
    if (!modified()) return true;
    switch (dialogs_.askSaveChanges(documentName())) {
    case DocumentDialogs::Answer::Save:
        return save();
    case DocumentDialogs::Answer::Discard:
        return true;
    case DocumentDialogs::Answer::Cancel:
        return false;
    }
    return false;
}

bool DocumentCommands::settleBeforeQuit() {
    if (!modified()) return true;
    switch (dialogs_.askSaveChanges(documentName())) {
    case DocumentDialogs::Answer::Save:
        return save();
    case DocumentDialogs::Answer::Discard: {
        // No load follows a quit, unlike after settleChanges(), so the discarded edits are removed
        // here by loading the saved state again.
        std::string reason;
        if (!plugin_.loadState(savedState_, reason)) return true; // nothing better to go back to
        if (loaded_) loaded_();
        return true;
    }
    case DocumentDialogs::Answer::Cancel:
        return false;
    }
    return false;
}

// The state comes last because it may hold line breaks of its own; the path ends at the first one
// after the header. An untitled document gives an empty second line.
std::string DocumentCommands::sessionRecord() const {
    return std::string(kRecordHeader) + (path_ ? path_->string() : std::string()) + "\n" +
           savedState_;
}

bool DocumentCommands::restoreSessionRecord(const std::string& record) {
    if (record.compare(0, kRecordHeader.size(), kRecordHeader) != 0) return false;
    // The search starts behind the header, which itself ends in a line break. Both format checks
    // come before the first assignment, so a rejected record leaves the document unchanged.
    const size_t pathEnd = record.find('\n', kRecordHeader.size());
    if (pathEnd == std::string::npos) return false;
    const std::string path = record.substr(kRecordHeader.size(), pathEnd - kRecordHeader.size());
    if (path.empty())
        path_.reset();
    else
        path_ = std::filesystem::path(path);
    // The instrument holds the session's state, which may have edits the file lacks. Passing false
    // takes the fingerprint from the record, so those edits still show as modified.
    setSaved(record.substr(pathEnd + 1), false);
    return true;
}

void DocumentCommands::newDocument() {
    if (!settleChanges()) return;
    std::string reason;
    // Taken before the load, as the history needs the state that is about to be replaced.
    const std::string before = plugin_.saveState();
    if (!plugin_.loadState(defaultState_, reason)) return; // our own text: always loads
    path_.reset();
    // Serialised afresh from the instrument, not copied from defaultState_. The history entry
    // below uses savedState_ as its new state, so this has to come first.
    setSaved(plugin_.saveState());
    if (history_ != nullptr) history_->recordReplacement("New", before, savedState_);
    if (loaded_) loaded_();
}

void DocumentCommands::open() {
    if (!settleChanges()) return;
    if (const auto path = dialogs_.askOpenPath(kStateFiles)) openPath(*path);
}

// Does not ask about unsaved changes: open() and openExample() settle them before calling, and
// other callers must do so themselves if edits matter.
bool DocumentCommands::openPath(const std::filesystem::path& path) {
    std::string reason;
    const auto text = readWholeFile(path, reason);
    const std::string before = plugin_.saveState();
    // Reading and loading share one reason, so the message below explains whichever of the two
    // failed.
    if (text && plugin_.loadState(*text, reason)) {
        path_ = path;
        setSaved(plugin_.saveState());
        if (history_ != nullptr)
            history_->recordReplacement("Open " + path.filename().string(), before, savedState_);
        if (loaded_) loaded_();
        return true;
    }
    dialogs_.showMessage("Corvane cannot open " + path.string() + ":\n" + reason +
                             "\nNothing was changed.",
                         kCantOpenCaption);
    return false;
}

bool DocumentCommands::openExample(const std::filesystem::path& path) {
    if (!settleChanges()) return false;
    // openPath() sets path_ to the example on success; the path is cleared only then, so a failed
    // open keeps the former document attached to its file.
    if (!openPath(path)) return false;
    path_.reset(); // untitled: the example itself stays as installed
    return true;
}

bool DocumentCommands::save() {
    if (!path_) return saveAs();
    return writeTo(*path_);
}

bool DocumentCommands::saveAs() {
    const auto chosen = dialogs_.askSavePath(
        "Save As", documentName() == "Untitled" ? "Untitled.corvane" : documentName(), kStateFiles);
    if (!chosen) return false;
    return writeTo(withExtension(*chosen, kStateFiles.extension));
}

bool DocumentCommands::writeTo(const std::filesystem::path& path) {
    // Serialised once, so the text written and the text remembered as saved are the same.
    const std::string state = plugin_.saveState();
    const std::string failure = writeFileAtomically(path, state);
    if (!failure.empty()) {
        dialogs_.showMessage("Corvane cannot save " + path.string() + ":\n" + failure +
                                 "\nA file that was there is left as it was.",
                             kCantSaveCaption);
        return false;
    }
    // Reached only after a successful write: a failed Save As keeps the old file name and the song
    // stays modified.
    path_ = path;
    setSaved(state);
    return true;
}

void DocumentCommands::exportPattern() {
    exportMidi(false);
}

void DocumentCommands::exportChain() {
    exportMidi(true);
}

// Leaves path_ and the saved state alone, so an export does not make an edited song count as
// saved.
void DocumentCommands::exportMidi(bool chain) {
    const int loopSize = static_cast<int>(plugin_.param(param::kLoopSize)->value());
    const midi_export::PatternFile file =
        midi_export::exportCurrent(plugin_.sequencer(), loopSize, chain);
    // Replaces spaces and sharps in the proposed name: "C# 2" would become "Cs-2".
    std::string suggested = file.name;
    for (char& c : suggested)
        if (c == ' ' || c == '#') c = c == '#' ? 's' : '-';
    const auto chosen = dialogs_.askSavePath(
        chain ? "Export Chain as MIDI" : "Export Pattern as MIDI", suggested + ".mid", kMidiFiles);
    if (!chosen) return;
    const auto path = withExtension(*chosen, kMidiFiles.extension);
    // The view carries its length, so zero bytes in the MIDI data do not cut the file short.
    const std::string failure =
        writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(file.bytes.data()),
                                                   file.bytes.size()));
    if (!failure.empty())
        dialogs_.showMessage("Corvane cannot write " + path.string() + ":\n" + failure,
                             kCantSaveCaption);
}
