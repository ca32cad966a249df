// What the instrument reports to its editor besides the step, grid and
// pattern records: which patterns hold notes, the output's peak, and the MIDI
// learn pairings; and the learnt controllers' moves, which the instrument
// applies and the editor shows.

#include "Corvane.h"
#include "PatternContent.h"

void Corvane::showFeedbackAnew() {
    // A new editor knows nothing yet: the next idle call sends everything.
    contentShown_ = -1;
    learnShown_ = ~0u;
}

void Corvane::sendFeedback() {
    // Any edit of any pattern (grid, clear, randomise, copy, paste, undo, a
    // loaded song) shows here: the store is looked at, not each edit path.
    // 24 x 16 steps read on the editing thread, which is the one that edits them.
    const int32_t content = pattern_content::mask(sequencer());
    if (content != contentShown_) {
        contentShown_ = content;
        const ValueRecord r = makeValueRecord(kPatternContentTag, content);
        sendControlMessage(kPatternContentTag, 0, static_cast<int>(r.size()), r.data());
    }

    // Nothing is sent while the output is silent; the meter falls by itself.
    if (const double peak = outputPeak_.take(); peak >= OutputPeak::kSilent) {
        const ValueRecord r = makePeakRecord(kOutputMeterTag, peak);
        sendControlMessage(kOutputMeterTag, 0, static_cast<int>(r.size()), r.data());
    }

    midiLearn_.takeMoves([this](int index, int value) { applyControllerMove(index, value); });
    if (instrumentGestures_.anyOpen()) instrumentGestures_.closeQuiet(gestureClock_());
    if (midiLearn_.changes() != learnShown_) {
        learnShown_ = midiLearn_.changes();
        const auto r = midi_learn_record::makeMap(kMidiLearnTag, midiLearn_);
        sendControlMessage(kMidiLearnTag, midi_learn_record::kMapRecord, static_cast<int>(r.size()),
                           r.data());
    }
}

void Corvane::applyControllerMove(int index, int value) {
    // A learnt controller is the musician's hand on the knob: the instrument
    // applies the move itself, the editor only shows it, and the run of moves
    // is one gesture of the instrument's for the hosts and for undo.
    instrumentGestures_.move(index, gestureClock_(),
                             [&] { setParameterNormalizedFromUser(index, value / 127.0); });
    if (editor() != nullptr) {
        const ValueRecord r = midi_learn_record::makeMove(kMidiLearnTag, index, value);
        sendControlMessage(kMidiLearnTag, midi_learn_record::kShowRecord,
                           static_cast<int>(r.size()), r.data());
    }
}

bool Corvane::takeMidiLearnCommand(int messageTag, int dataSize, const void* data) {
    using namespace midi_learn_command;
    if (messageTag != kLearn && messageTag != kCancel && messageTag != kForget) return false;
    if (data == nullptr || dataSize != kSize) return false;
    const int32_t value = readInt32LE(static_cast<const uint8_t*>(data));
    switch (messageTag) {
    case kLearn:
        return midiLearn_.learn(value);
    case kCancel:
        midiLearn_.cancelLearning();
        return true;
    default:
        if (!MidiLearn::learnableController(value)) return false;
        midiLearn_.forget(value);
        return true;
    }
}
