#include "Corvane.h"

#include "ParameterIds.h"
#include "ParameterTable.h"

Corvane::Corvane() : IPlugAPP(corvaneConfig()) {
    declareParameters(*this);
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        sequencer_.clearPattern(p);
    sequencer_.syncMode = SyncMode::InternalSync;
    sequencer_.clearNotesRequest = true;
}

void Corvane::postGridFromEditorThread() {
    gridSender.postWaiting(makeGridRecord(kGridTag, sequencer_.patternToGrid()));
}

void Corvane::OnParamChange(int index) {
    if (index < param::kSequencerButton0) return; // step lamps: display only
    const double v = param(index)->value();
    if (index < param::kPatternButton0) {
        sequencer_.applyGridCell(index - param::kSequencerButton0, v);
        return;
    }
    if (index < param::kOctav2) {
        if (v != 1.0) return;
        sequencer_.selectPatternKey(index - param::kPatternButton0);
        postGridFromEditorThread();
        return;
    }
    switch (index) {
    case param::kOctav2:
        if (v != 1.0) return;
        sequencer_.selectLowerBank();
        postGridFromEditorThread();
        break;
    case param::kOctav3:
        if (v != 1.0) return;
        sequencer_.selectUpperBank();
        postGridFromEditorThread();
        break;
    case param::kPatternClear:
        if (v != 1.0) return;
        sequencer_.clearPattern(sequencer_.currentPattern);
        postGridFromEditorThread();
        break;
    case param::kPatternRandomize:
        if (v != 1.0) return;
        sequencer_.randomizePattern(sequencer_.currentPattern);
        postGridFromEditorThread();
        break;
    default:
        break;
    }
}

void Corvane::idleCallback() {
    // Drain order matters to the editor: step, then grid, then pattern number.
    ValueRecord value;
    while (stepSender.take(value))
        sendControlMessage(readInt32LE(value.data()), 0, static_cast<int>(value.size()),
                           value.data());
    GridRecord grid;
    while (gridSender.take(grid))
        sendControlMessage(readInt32LE(grid.data()), 0, static_cast<int>(grid.size()), grid.data());
    while (patternSender.take(value))
        sendControlMessage(readInt32LE(value.data()), 0, static_cast<int>(value.size()),
                           value.data());
}
