#pragma once

#include "ShowMessage.h"
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class IPlugAPP;

// Keeps the instrument's whole state in the session file (session.corvane in
// the settings folder), so that nothing a musician made is lost when the
// program ends: restored at start, written after edits once the state has been
// still for a moment, and on quit. Writes are atomic: a failure (full disk,
// read-only folder) leaves the previous file as it was and is told once until
// a write succeeds again. User-interface thread only; the audio thread is
// never waited for.
class SessionKeeper {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr const char* kFileName = "session.corvane";
    // Beside it: which song file the session belongs to (DocumentCommands::sessionRecord).
    static constexpr const char* kDocumentFileName = "session-song";
    static constexpr const char* kNotRestoredCaption = "Session not restored";
    static constexpr const char* kNotSavedCaption = "Session not saved";
    // How long the state must stay unchanged before an edit is written.
    static constexpr std::chrono::milliseconds kSettleTime{1000};

    SessionKeeper(IPlugAPP& plugin, std::filesystem::path folder, ShowMessage messageBox);

    // At start, after the parameter reset: loads the session file if there is
    // one. A file that does not load is moved aside under a dated name
    // (session-damaged-YYYYMMDD-HHMMSS.corvane), the defaults stay, and the
    // user is told once. Returns true when a session was restored.
    bool restore();
    // The document record kept beside the state, asked for at every poll and
    // written when it changed; and the record found at restore (empty: none,
    // or the session was not restored).
    void setDocumentRecord(std::function<std::string()> record) { record_ = std::move(record); }
    const std::string& restoredDocumentRecord() const { return restoredRecord_; }
    // A cheap fingerprint of the state (StateFingerprint.h): with one, a poll
    // serialises the state only once it has changed and settled, not every time.
    void setChangeProbe(std::function<uint64_t()> probe);
    // Polled regularly: writes the state when it changed and has settled.
    void poll(Clock::time_point now);
    // On quit: writes the state if it differs from the file.
    void saveNow();

    std::filesystem::path file() const { return folder_ / kFileName; }
    // Where the last damaged session was kept (empty: none).
    const std::filesystem::path& keptAside() const { return keptAside_; }

private:
    void write(const std::string& state);
    void writeRecord();

    IPlugAPP& plugin_;
    std::filesystem::path folder_;
    ShowMessage messageBox_;
    std::string written_; // the state the file holds
    std::string seen_;    // the state at the last poll
    std::string failed_;  // a state whose write failed
    Clock::time_point seenSince_{};
    bool failureShown_ = false;
    std::filesystem::path keptAside_;
    std::function<std::string()> record_;
    std::function<uint64_t()> probe_;
    uint64_t probed_ = 0; // the fingerprint at the last poll
    bool settled_ = true; // the still state since `seenSince_` was dealt with
    std::string restoredRecord_;
    std::string recordWritten_;
};
