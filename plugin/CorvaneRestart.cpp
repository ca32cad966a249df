/*
 * Takes the instrument back to its starting state: parameter defaults first, then parts such as
 * the sequencer, queues and channels rebuilt in place, then the plain members, the voice and the
 * cleared patterns.
 */
#include <memory>

#include "Corvane.h"

namespace {
// A part back to how it was constructed.
template <class T> void renew(T& part) {
    // The new object takes the old one's address, so nothing else may use the part between these
    // two lines.
    std::destroy_at(&part);
    std::construct_at(&part);
}
} // namespace

void Corvane::restart() {
    for (int i = 0; i < paramCount(); ++i)
        param(i)->set(param(i)->defaultValue());
    setSampleRate(44100.0);
    setTimeInfo(HostTimeInfo{});
    renew(sequencer_);
    renew(chain_);
    renew(host_);
    renew(midiQueue_);
    renew(pendingSettings_);
    renew(stepSender);
    renew(gridSender);
    renew(patternSender);
    patternToShow_ = -1;
    commandNote_ = {};
    renew(outputPeak_);
    renew(midiLearn_);
    contentShown_ = 0;
    learnShown_ = 0;
    cellEditedSinceIdle_ = false;
    streamFrame_ = 0;
    stepLog_.clear();
    hostStopped_ = false;
    hostModeLastBlock_ = false;
    stopFadeLength_ = 1.0;
    stopFadeLeft_ = 0.0;
    voice_.restart();
    // As the constructor leaves the sequencer.
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        sequencer_.clearPattern(p);
    sequencer_.syncMode = SyncMode::InternalSync;
    sequencer_.clearNotesRequest = true;
}
