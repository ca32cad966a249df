/*
 * Applies a host's parameter changes on the thread each one belongs to and carries the rest of the
 * call to the block stream. Changes for the audio thread act at once, while Drive and the commands
 * wait in lock-free holders until serviceMainThread takes them. That call also runs the
 * instrument's idle work and reports lost events.
 */
#include "CorvaneProcessor.h"

#include "ParameterExport.h"
#include "ParameterIds.h"
#include "ParameterTable.h"

#include <cstdio>

CorvaneProcessor::CorvaneProcessor() : hostParameters_(automatableParameters(plugin_)) {
    plugin_.parameterReset();
    // Read after the reset, so the starting values count as known and are not reported to the
    // host.
    for (std::size_t k = 0; k < told_.size(); ++k)
        told_[k] = plugin_.param(kFirstSwitch + static_cast<int>(k))->value();
}

void CorvaneProcessor::activate(double sampleRate) {
    driver_.prepare(sampleRate);
    // The instrument's stream reset puts the wave table back to the default
    // drive; a host sets its parameters before it activates (the offline
    // renderer after), so the parameter's value is applied again.
    plugin_.paramChangeCallback(param::kDrive);
    stream_.reset();
}

void CorvaneProcessor::process(const TimedHostEvent* events, int eventCount,
                               const HostTimeInfo* time, float* left, float* right,
                               int frameCount) {
    stream_.process(events, eventCount, time, left, right, frameCount,
                    [this](int index, double value) {
                        if (index < 0 || index >= plugin_.paramCount()) return;
                        const ParameterRole role = parameterRole(index);
                        if (role.outputOnly) return; // the lamps take no edit
                        if (role.appliedOn == AppliedOn::AudioThread) {
                            plugin_.setParameterFromUser(index, value);
                            // A switch the host set itself is noted as told and not echoed back.
                            // Others that went off because of it still differ from told_ and are
                            // reported.
                            if (index >= kFirstSwitch && index < kFirstSwitch + 5)
                                told_[static_cast<std::size_t>(index - kFirstSwitch)] =
                                    plugin_.param(index)->value();
                        } else if (index == param::kDrive) {
                            pendingDrive_.post(0, value);
                        } else if (!deferred_.push(DeferredChange{index, value})) {
                            // The ring is full: the command is dropped but counted, since the
                            // audio thread must not wait.
                            lostCommands_.fetch_add(1, std::memory_order_relaxed);
                        }
                    });
    // The release store pairs with the acquire exchange in serviceMainThread, which also clears
    // the flag.
    if (stream_.takeIdleDue()) idleDue_.store(true, std::memory_order_release);
}

void CorvaneProcessor::setParameter(int index, double value) {
    if (index < 0 || index >= plugin_.paramCount()) return;
    plugin_.setParameterFromUser(index, value);
}

bool CorvaneProcessor::serviceMainThread() {
    bool any = false;
    any = pendingDrive_.takePending(
        [this](std::size_t, double value) { plugin_.setParameterFromUser(param::kDrive, value); });
    DeferredChange change;
    while (deferred_.pop(change)) {
        plugin_.setParameterFromUser(change.index, change.value);
        any = true;
    }
    if (idleDue_.exchange(false, std::memory_order_acquire)) {
        plugin_.idleCallback();
        any = true;
    }
    const uint64_t lost = lostEvents();
    // Reports just the growth since the last message: with 12 lost and 5 already reported, it says
    // 7 and 12 in all.
    if (lost != reportedLoss_) {
        const std::string text = "Corvane: " + std::to_string(lost - reportedLoss_) +
                                 " host events or MIDI messages were lost (" +
                                 std::to_string(lost) +
                                 " in all): more arrived at once than the instrument holds.";
        reportedLoss_ = lost;
        if (reportLoss_)
            reportLoss_(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    return any;
}

void CorvaneProcessor::resetFromHost() {
    // The queue is emptied first, so no waiting note can start after the release.
    stream_.dropQueuedNotes();
    plugin_.releaseNotesFromHost();
}

uint64_t CorvaneProcessor::lostEvents() const {
    return stream_.droppedEvents() + plugin_.droppedMidiMessages() +
           lostCommands_.load(std::memory_order_relaxed) +
           lostInAdapter_.load(std::memory_order_relaxed);
}

bool CorvaneProcessor::mainThreadWorkWaiting() const {
    // Must name the same three sources serviceMainThread empties; otherwise waiting work would not
    // lead to a callback.
    return !deferred_.empty() || pendingDrive_.pending() ||
           idleDue_.load(std::memory_order_acquire);
}
