#include "CorvaneProcessor.h"

#include "ParameterExport.h"
#include "ParameterIds.h"

CorvaneProcessor::CorvaneProcessor() : hostParameters_(automatableParameters(plugin_)) {
    plugin_.parameterReset();
}

bool CorvaneProcessor::appliesOnAudioThread(int index) {
    switch (index) {
    case param::kDrive:
    case param::kPatternCopy:
    case param::kPatternClear:
    case param::kPatternRandomize:
        return false;
    default:
        // Only the automatable parameters reach the host; grid cells and
        // pattern keys post to the editor from the editing thread.
        return index >= param::kCutOff && index < param::kCount;
    }
}

void CorvaneProcessor::activate(double sampleRate) {
    driver_.prepare(sampleRate);
    // The instrument's stream reset puts the wave table back to the default
    // drive; a host sets its parameters before it activates (the offline
    // renderer after), so the parameter's value is applied again.
    plugin_.OnParamChange(param::kDrive);
    stream_.reset();
}

void CorvaneProcessor::process(const TimedHostEvent* events, int eventCount,
                               const HostTimeInfo* time, float* left, float* right,
                               int frameCount) {
    stream_.process(events, eventCount, time, left, right, frameCount,
                    [this](int index, double value) {
                        if (index < 0 || index >= plugin_.paramCount()) return;
                        if (appliesOnAudioThread(index))
                            plugin_.setParameterFromUser(index, value);
                        else
                            deferred_.push(DeferredChange{index, value});
                    });
    if (stream_.takeIdleDue()) idleDue_.store(true, std::memory_order_release);
}

void CorvaneProcessor::setParameter(int index, double value) {
    if (index < 0 || index >= plugin_.paramCount()) return;
    plugin_.setParameterFromUser(index, value);
}

bool CorvaneProcessor::serviceMainThread() {
    bool any = false;
    DeferredChange change;
    while (deferred_.pop(change)) {
        plugin_.setParameterFromUser(change.index, change.value);
        any = true;
    }
    if (idleDue_.exchange(false, std::memory_order_acquire)) {
        plugin_.idleCallback();
        any = true;
    }
    return any;
}

bool CorvaneProcessor::mainThreadWorkWaiting() const {
    return !deferred_.empty() || idleDue_.load(std::memory_order_acquire);
}
