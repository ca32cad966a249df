#include "Corvane.h"

#include "ParameterIds.h"
#include "ParameterTable.h"

Corvane::Corvane() : IPlugAPP(corvaneConfig()) {
    declareParameters(*this);
    PatternSequencer& seq = sequencer();
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        seq.clearPattern(p);
    seq.syncMode = SyncMode::InternalSync;
    seq.clearNotesRequest = true;
}

void Corvane::midiCallback(const MidiMessage& message) {
    midiQueue_.add(message);
}

void Corvane::resetCallback() {
    // The stream is closed: settings still waiting for a block go in first.
    pendingSettings_.applyTo(voice_);
    voice_.resetForPlayback(sampleRate());
}

void Corvane::postGridFromAudioThread() {
    PatternSequencer& seq = sequencer();
    seq.gridDirty = false;
    bool posted = false;
    if (!gridSender.tryPost(makeGridRecord(kGridTag, seq.patternToGrid()), posted)) {
        seq.gridDirty = true; // the editor side holds the channel: post next block
        return;
    }
    patternSender.post(makeValueRecord(kPatternTag, seq.currentPattern));
}

void Corvane::postGridFromEditorThread() {
    gridSender.postWaiting(makeGridRecord(kGridTag, sequencer().patternToGrid()));
}

void Corvane::takeMidi(const MidiMessage& message, SyncMode mode) {
    const int kind = message.kind();
    switch (mode) {
    case SyncMode::MidiPlay:
    case SyncMode::KeySync:
        if (kind == MidiMessage::kNoteOn)
            voice_.handleNote(message.data1, message.data2);
        else if (kind == MidiMessage::kNoteOff)
            voice_.handleNote(message.data1, 0);
        break;
    case SyncMode::HostSync:
    case SyncMode::InternalSync:
        if (kind == MidiMessage::kNoteOn) sequencer().selectPatternFromNote(message.data1);
        break;
    case SyncMode::Stop:
        break;
    }
}

void Corvane::blockCallback(double** /*inputs*/, double** outputs, int frameCount) {
    pendingSettings_.applyTo(voice_);
    PatternSequencer& seq = sequencer();
    const HostTimeInfo& host = timeInfo();

    stepSender.post(makeValueRecord(kStepTag, seq.stepIndex));
    SyncMode mode = seq.syncMode;
    if (mode == SyncMode::HostSync) seq.tempo = host.tempo;
    if ((mode == SyncMode::HostSync || mode == SyncMode::InternalSync) && !seq.sequencerRunning)
        voice_.handleNote(36, 64);
    if (mode != SyncMode::Stop && seq.gridDirty) postGridFromAudioThread();

    // The mode is read once per block, like every other edit from the editor
    // thread, so a block runs under one mode from start to end.
    const bool hostPlaying = host.samplePosition >= 0.0 && host.transportRunning;
    const bool clocked =
        mode == SyncMode::KeySync || mode == SyncMode::HostSync || mode == SyncMode::InternalSync;
    double* left = outputs[0];
    double* right = outputs[1];
    for (int i = 0; i < frameCount; ++i) {
        if (mode == SyncMode::HostSync) {
            if (!hostPlaying) {
                left[i] = right[i] = 0.0;
                continue;
            }
            host_.align(seq, i, host.samplePosition, host.tempo, sampleRate());
        } else if (mode == SyncMode::InternalSync) {
            chain_.advance(seq);
        }

        while (const MidiMessage* m = midiQueue_.takeDue(i))
            takeMidi(*m, mode);

        if (voice_.awaitingFirstNote()) {
            left[i] = right[i] = 0.0;
            continue;
        }
        if (clocked) seq.clockFrame(voice_, voice_.baseNote());
        left[i] = right[i] = voice_.renderSample();
    }

    host_.expectNext(host.samplePosition, frameCount);
    midiQueue_.flush(frameCount);
}

void Corvane::applyModeSwitch(int index) {
    PatternSequencer& seq = sequencer();
    switch (index) {
    case param::kStop:
        seq.syncMode = SyncMode::Stop;
        seq.clearNotesRequest = true;
        break;
    case param::kMidiPlay:
        seq.syncMode = SyncMode::MidiPlay;
        seq.sequencerRunning = false;
        seq.clearNotesRequest = true;
        host_.hostResyncRequest = false;
        break;
    case param::kKeySync:
        seq.syncMode = SyncMode::KeySync;
        seq.clearNotesRequest = true;
        host_.hostResyncRequest = false;
        break;
    case param::kHostSync:
        seq.syncMode = SyncMode::HostSync;
        seq.clearNotesRequest = true;
        host_.hostResyncRequest = true;
        break;
    case param::kInternalSync:
        seq.syncMode = SyncMode::InternalSync;
        seq.clearNotesRequest = true;
        host_.hostResyncRequest = false;
        break;
    default:
        break;
    }
}

void Corvane::OnParamChange(int index) {
    if (index < param::kSequencerButton0 || index >= param::kCount) return; // lamps: display only
    const double v = param(index)->value();
    const bool on = v == 1.0;
    PatternSequencer& seq = sequencer();
    if (index < param::kPatternButton0) {
        seq.applyGridCell(index - param::kSequencerButton0, v);
        return;
    }
    if (index < param::kOctav2) {
        if (!on) return;
        seq.selectPatternKey(index - param::kPatternButton0);
        postGridFromEditorThread();
        return;
    }
    switch (index) {
    case param::kOctav2:
    case param::kOctav3:
        if (!on) return;
        if (index == param::kOctav2)
            seq.selectLowerBank();
        else
            seq.selectUpperBank();
        postGridFromEditorThread();
        break;
    case param::kCutOff:
        pendingSettings_.post(VoiceSetting::Cutoff, v);
        break;
    case param::kResonance:
        pendingSettings_.post(VoiceSetting::Resonance, v);
        break;
    case param::kWaveform:
        pendingSettings_.post(VoiceSetting::Waveform, v);
        break;
    case param::kTuning:
        pendingSettings_.post(VoiceSetting::Tuning, v);
        break;
    case param::kEnvMode:
        pendingSettings_.post(VoiceSetting::EnvMod, v);
        break;
    case param::kDecay:
        pendingSettings_.post(VoiceSetting::Decay, v);
        break;
    case param::kAccent:
        pendingSettings_.post(VoiceSetting::Accent, v);
        break;
    case param::kVolume:
        pendingSettings_.post(VoiceSetting::Volume, v);
        break;
    case param::kTempo:
        seq.tempo = v;
        break;
    case param::kDrive:
        voice_.setDrive(v);
        break; // publishes a new table B by itself
    case param::kStop:
    case param::kHostSync:
    case param::kKeySync:
    case param::kInternalSync:
    case param::kMidiPlay:
        if (on) applyModeSwitch(index);
        break;
    case param::kLoopSize:
        chain_.loopSize = static_cast<int32_t>(v);
        break;
    case param::kPatternCopy:
        break; // copying is done from the pattern keys' menu
    case param::kPatternClear:
        if (!on) return;
        seq.clearPattern(seq.currentPattern);
        postGridFromEditorThread();
        break;
    case param::kPatternRandomize:
        if (!on) return;
        seq.randomizePattern(seq.currentPattern);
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
