/*
 * Saves and restores the plugin's serialised state by comparing strings: the state now, the one
 * last seen, the one last written and the one whose write last failed. restore() sets the
 * baseline, poll() waits for an edit to settle before writing, and saveNow() writes without
 * waiting. The document record goes to a second file on its own path, without a settling time.
 */
#include "SessionKeeper.h"

#include <ctime>

#include "AtomicFile.h"
#include "IPlugAPP.h"
#include "ReadFile.h"

namespace {

std::string dateStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

SessionKeeper::SessionKeeper(IPlugAPP& plugin, std::filesystem::path folder, ShowMessage messageBox)
    : plugin_(plugin), folder_(std::move(folder)), messageBox_(std::move(messageBox)) {}

bool SessionKeeper::restore() {
    // The defaults count as written, so an untouched fresh start creates no session file.
    written_ = plugin_.saveState();
    seen_ = written_;
    std::error_code ec;
    if (!std::filesystem::exists(file(), ec)) return false;
    std::string reason;
    const auto text = readWholeFile(file(), reason);
    if (text && plugin_.loadState(*text, reason)) {
        // Serialised again rather than copied from the file, so later comparisons are between two
        // results of saveState().
        written_ = plugin_.saveState();
        seen_ = written_;
        std::string ignored;
        restoredRecord_ = readWholeFile(folder_ / kDocumentFileName, ignored).value_or("");
        recordWritten_ = restoredRecord_;
        return true;
    }
    // Kept for the musician (or a fix by hand); the next save starts a new file.
    std::filesystem::path aside = folder_ / ("session-damaged-" + dateStamp() + ".corvane");
    // A name already taken gets a number: the second file within one second ends in "-2", the
    // third in "-3".
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = folder_ / ("session-damaged-" + dateStamp() + "-" + std::to_string(n) + ".corvane");
    std::filesystem::rename(file(), aside, ec);
    // If the rename fails, the file is still under its own name, and the message gives that path.
    keptAside_ = ec ? file() : aside;
    messageBox_("The last session could not be restored: " + reason +
                    ".\nCorvane starts from its defaults. The damaged file was kept as " +
                    keptAside_.string() + ".",
                kNotRestoredCaption);
    return false;
}

void SessionKeeper::setChangeProbe(std::function<uint64_t()> probe) {
    probe_ = std::move(probe);
    // The current fingerprint is the baseline, so the first poll does not take it for a change.
    if (probe_) probed_ = probe_();
    settled_ = true;
}

void SessionKeeper::poll(Clock::time_point now) {
    writeRecord();
    if (probe_) {
        const uint64_t probed = probe_();
        if (probed != probed_) {
            probed_ = probed;
            seenSince_ = now;
            settled_ = false;
            return;
        }
        // Each change restarts the wait: with changes seen at 0 and 800 ms, a poll at 1200 ms
        // returns here and one at 1800 ms goes on to write.
        if (settled_ || now - seenSince_ < kSettleTime) return;
        settled_ = true;
        const std::string state = plugin_.saveState();
        seen_ = state;
        if (state != written_ && state != failed_) write(state);
        return;
    }
    const std::string state = plugin_.saveState();
    if (state != seen_) {
        seen_ = state;
        seenSince_ = now;
        return;
    }
    if (state != written_ && state != failed_ && now - seenSince_ >= kSettleTime) write(state);
}

void SessionKeeper::saveNow() {
    const std::string state = plugin_.saveState();
    seen_ = state;
    // A state in failed_ is not skipped here, so quitting gives it another try.
    if (state != written_) write(state);
    writeRecord();
}

void SessionKeeper::writeRecord() {
    if (!record_) return;
    const std::string record = record_();
    // An empty record matches the initial recordWritten_, so no file is made for it.
    if (record == recordWritten_) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // A failure is tried again at the next poll; the state file's own
    // failures are the ones told to the user.
    if (writeFileAtomically(folder_ / kDocumentFileName, record).empty()) recordWritten_ = record;
}

void SessionKeeper::write(const std::string& state) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const std::string failure = writeFileAtomically(file(), state);
    if (failure.empty()) {
        written_ = state;
        failureShown_ = false;
        return;
    }
    // Not retried on every poll; the next change, or quitting, tries again.
    failed_ = state;
    if (failureShown_) return;
    failureShown_ = true;
    messageBox_("The session could not be saved to " + file().string() + ":\n" + failure +
                    "\nThe previous session file was left as it was.",
                kNotSavedCaption);
}
