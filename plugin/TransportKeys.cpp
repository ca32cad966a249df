#include "TransportKeys.h"

#include "ParameterIds.h"

TransportKeys::TransportKeys(IPlugAPP& plugin, std::function<void(bool begins)> gesture)
    : plugin_(plugin), gesture_(std::move(gesture)), resumeMode_(param::kInternalSync) {}

bool TransportKeys::tapTempo(TapTempo::Clock::time_point now) {
    const auto bpm = taps_.tap(now);
    if (!bpm) return false;
    // An edit like a turn of the knob: rounded to its step, and undoable.
    if (gesture_) gesture_(true);
    plugin_.setParameterFromUser(param::kTempo, *bpm);
    if (gesture_) gesture_(false);
    return true;
}

void TransportKeys::toggleStop() {
    int lit = -1;
    for (const int m : param::kModeSwitches)
        if (plugin_.param(m)->value() == 1.0) lit = m;
    int chosen = param::kStop;
    if (lit == param::kStop || lit < 0)
        chosen = resumeMode_;
    else
        resumeMode_ = lit;
    // As the sync buttons do it: the lit ones off, then the chosen one on.
    for (const int m : param::kModeSwitches)
        if (plugin_.param(m)->value() == 1.0) plugin_.setParameterFromUser(m, 0.0);
    plugin_.setParameterFromUser(chosen, 1.0);
}
