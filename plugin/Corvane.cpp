#include "Corvane.h"

#include "CorvaneState.h"
#include "EditorCommands.h"
#include "ParameterIds.h"
#include "ParameterTable.h"

#include <algorithm>
#include <utility>

#include "Rounding.h"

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

void Corvane::applyPendingSettings() {
    pendingSettings_.takePending([this](std::size_t setting, double value) {
        voice_.applySetting(static_cast<VoiceSetting>(setting), value);
    });
}

void Corvane::resetCallback() {
    // The stream is closed: settings still waiting for a block go in first.
    applyPendingSettings();
    voice_.resetForPlayback(sampleRate());
    sequencer_.setRate(sampleRate());
    midiQueue_.clear();
    streamFrame_ = 0;
    stepLog_.clear();
    hostStopped_ = false;
    hostModeLastBlock_ = false;
}

void Corvane::handleNote(int key, int velocity, SyncMode mode) {
    // Taken in one step: a request the editor makes between a read and a
    // separate clear would be lost.
    if (sequencer_.clearNotesRequest.exchange(false)) voice_.releaseAllKeys();
    if (static_cast<int32_t>(mode) >= static_cast<int32_t>(SyncMode::KeySync)) {
        // The key drives the sequencer and sounds nothing by itself.
        if (velocity != 0) {
            sequencer_.start();
            voice_.followSequencer(key);
        } else {
            sequencer_.stop();
            voice_.followSequencer(-1);
        }
    } else {
        voice_.handleNote(key, velocity);
    }
}

void Corvane::releaseNotesAfterModeSwitch() {
    // A mode switch asks for the held keys to be forgotten and the sounding
    // note released. Done at the next block whatever the mode, not left for
    // the next key: in Stop and Midi Play that key may never come, and the
    // note would ring on after STOP.
    if (!sequencer_.clearNotesRequest.exchange(false)) return;
    // The switch stopped the clock for Midi Play and Key Sync already; stopped
    // again here, because a start note of a block that began before the switch
    // may have started it since.
    const SyncMode mode = sequencer_.syncMode;
    if (mode == SyncMode::MidiPlay || mode == SyncMode::KeySync) sequencer_.stop();
    // A running sequencer keeps its transpose base, so that a return to a
    // clocked mode resumes the pattern where it stands.
    const int base = voice_.baseNote();
    voice_.releaseAllKeys();
    if (sequencer_.sequencerRunning) voice_.setBaseNote(base);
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
    if (kind == MidiMessage::kControlChange && (message.data1 == MidiMessage::kAllSoundOff ||
                                                message.data1 == MidiMessage::kAllNotesOff)) {
        releaseAllNotes(mode);
        return;
    }
    if (kind == MidiMessage::kControlChange) midiLearn_.offer(message.data1, message.data2);
    switch (mode) {
    case SyncMode::MidiPlay:
    case SyncMode::KeySync:
        if (kind == MidiMessage::kNoteOn)
            handleNote(message.data1, message.data2, mode);
        else if (kind == MidiMessage::kNoteOff)
            handleNote(message.data1, 0, mode);
        break;
    case SyncMode::HostSync:
    case SyncMode::InternalSync:
        if (kind == MidiMessage::kNoteOn) sequencer().selectPatternFromNote(message.data1);
        break;
    case SyncMode::Stop:
        break;
    }
}

void Corvane::releaseAllNotes(SyncMode mode) {
    PatternSequencer& seq = sequencer();
    voice_.releaseAllKeys();
    seq.gateCountdown = 0;
    seq.slideNext = false;
    // In "Key Sync" the held keys run the pattern: with them gone it stops,
    // as at the release of the last key.
    if (mode == SyncMode::KeySync) {
        seq.stop();
        voice_.followSequencer(-1);
    }
}

void Corvane::releaseNotesFromHost() {
    midiQueue_.clear();
    releaseAllNotes(sequencer().syncMode);
}

bool Corvane::beginHostSegment(const HostTimeInfo& info, int frames) {
    HostAlignment::Position position;
    position.tempo = info.tempo;
    const bool playing =
        info.transportRunning &&
        info.musicalPosition(sampleRate(), position.beat, position.barStart, position.barLength);
    if (playing) {
        if (hostStopped_) {
            // A restart: the line it starts on plays, and the output is whole again.
            hostStopped_ = false;
            host_.forgetLastLine();
        }
        host_.follow(sequencer(), position, sampleRate(), frames);
    }
    return playing;
}

double Corvane::renderStoppedHostFrame() {
    PatternSequencer& seq = sequencer();
    if (!hostStopped_) {
        // The transport stopped: the sounding note ends and the output fades
        // out over a few milliseconds instead of stopping mid-waveform. The
        // voice goes on rendering, so a restart starts from its decayed state
        // rather than a frozen tail.
        hostStopped_ = true;
        seq.gateCountdown = 0;
        seq.slideNext = false;
        stopFadeLength_ = std::max(1.0, roundHalfUp(sampleRate() * kStopFadeSeconds));
        stopFadeLeft_ = stopFadeLength_;
    }
    voice_.endNote();
    if (voice_.awaitingFirstNote()) return 0.0;
    const double out = voice_.renderSample();
    if (stopFadeLeft_ <= 0.0) return 0.0;
    const double gain = stopFadeLeft_ / stopFadeLength_;
    stopFadeLeft_ -= 1.0;
    return out * gain;
}

void Corvane::blockCallback(double** /*inputs*/, double** outputs, int frameCount) {
    applyPendingSettings();
    releaseNotesAfterModeSwitch();
    PatternSequencer& seq = sequencer();
    const HostTimeInfo& host = timeInfo();

    stepSender.post(makeValueRecord(kStepTag, seq.stepIndex));
    // The mode is read once per block, like every other edit from the editor
    // thread, so a block runs under one mode from start to end.
    const SyncMode mode = seq.syncMode;
    const bool hostMode = mode == SyncMode::HostSync;
    seq.hostTempo = hostMode ? host.tempo : 0.0;
    if (!hostMode) {
        hostStopped_ = false;
        // Leaving the host's mode: the clock counts on from at most one step
        // at "Tempo", whatever the host's countdown held.
        if (hostModeLastBlock_)
            seq.samplesToNextStep = static_cast<int32_t>(std::min(
                static_cast<double>(seq.samplesToNextStep), roundHalfUp(seq.stepLength())));
    }
    hostModeLastBlock_ = hostMode;
    if ((hostMode || mode == SyncMode::InternalSync) && !seq.sequencerRunning)
        handleNote(36, 64, mode);
    if (mode != SyncMode::Stop && seq.gridDirty) postGridFromAudioThread();

    const bool clocked = mode == SyncMode::KeySync || hostMode || mode == SyncMode::InternalSync;
    double* left = outputs[0];
    double* right = outputs[1];
    // Host reports take effect at the block's first frame and at the frames
    // of the host calls that start inside it.
    int change = 0;
    int segmentEnd = 0;
    bool hostPlaying = false;
    for (int i = 0; i < frameCount; ++i) {
        if (hostMode) {
            if (i == segmentEnd) {
                const HostTimeInfo* info = &host;
                segmentEnd = frameCount;
                while (change < timeChangeCount() && timeChange(change).frame <= i)
                    info = &timeChange(change++).info; // reports for the same frame: the last holds
                if (change < timeChangeCount())
                    segmentEnd = std::clamp<int>(timeChange(change).frame, i + 1, frameCount);
                hostPlaying = beginHostSegment(*info, segmentEnd - i);
            }
            if (!hostPlaying) {
                while (const MidiMessage* m = midiQueue_.takeDue(i))
                    takeMidi(*m, mode);
                left[i] = right[i] = renderStoppedHostFrame();
                continue;
            }
        } else if (mode == SyncMode::InternalSync) {
            chain_.advance(seq);
        }

        while (const MidiMessage* m = midiQueue_.takeDue(i))
            takeMidi(*m, mode);

        if (voice_.awaitingFirstNote()) {
            left[i] = right[i] = 0.0;
            continue;
        }
        if (clocked) {
            const int32_t step = seq.stepIndex;
            if (seq.clockFrame(voice_, voice_.baseNote()))
                stepLog_.add(streamFrame_ + i, step >= 0 && step < Pattern::kSteps ? step : 0);
        }
        left[i] = right[i] = voice_.renderSample();
    }

    outputPeak_.add(left, frameCount);
    streamFrame_ += frameCount;
    midiQueue_.flush(frameCount);
}

void Corvane::applyModeSwitch(int index) {
    PatternSequencer& seq = sequencer();
    // The five switches act as one radio group whoever turns one on (the
    // editor, a host's automation, a saved state): the others go off, so the
    // state and what a host shows agree with the mode.
    for (int i = param::kStop; i <= param::kMidiPlay; ++i)
        if (i != index) param(i)->set(0.0);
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
        // The pattern waits for a key: it does not run on from the mode before.
        seq.syncMode = SyncMode::KeySync;
        seq.sequencerRunning = false;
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

void Corvane::paramChangeCallback(int index) {
    if (index < param::kGridCell0 || index >= param::kCount) return; // lamps: display only
    const double v = param(index)->value();
    const bool on = v == 1.0;
    PatternSequencer& seq = sequencer();
    if (index < param::kPatternButton0) {
        seq.applyGridCell(index - param::kGridCell0, v);
        cellEditedSinceIdle_ = true;
        return;
    }
    if (index < param::kLowerBank) {
        if (!on) return;
        seq.selectPatternKey(index - param::kPatternButton0);
        postGridFromEditorThread();
        return;
    }
    switch (index) {
    case param::kLowerBank:
    case param::kUpperBank:
        if (!on) return;
        if (index == param::kLowerBank)
            seq.selectLowerBank();
        else
            seq.selectUpperBank();
        postGridFromEditorThread();
        break;
    case param::kCutOff:
        postVoiceSetting(VoiceSetting::Cutoff, v);
        break;
    case param::kResonance:
        postVoiceSetting(VoiceSetting::Resonance, v);
        break;
    case param::kWaveform:
        postVoiceSetting(VoiceSetting::Waveform, v);
        break;
    case param::kTuning:
        postVoiceSetting(VoiceSetting::Tuning, v);
        break;
    case param::kEnvMode:
        postVoiceSetting(VoiceSetting::EnvMod, v);
        break;
    case param::kDecay:
        postVoiceSetting(VoiceSetting::Decay, v);
        break;
    case param::kAccent:
        postVoiceSetting(VoiceSetting::Accent, v);
        break;
    case param::kVolume:
        postVoiceSetting(VoiceSetting::Volume, v);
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
        commandNote_ = {editor_command::kClearPattern,
                        {PatternSequencer::wrapPattern(seq.currentPattern), 0}};
        postGridFromEditorThread();
        break;
    case param::kPatternRandomize:
        if (!on) return;
        seq.randomizePattern(seq.currentPattern);
        commandNote_ = {editor_command::kRandomizePattern,
                        {PatternSequencer::wrapPattern(seq.currentPattern), 0}};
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
    while (gridSender.take(grid)) {
        // A grid that waited while a cell was edited would show the edit
        // undone: the current pattern's grid goes instead.
        if (cellEditedSinceIdle_) grid = makeGridRecord(kGridTag, sequencer().patternToGrid());
        sendControlMessage(readInt32LE(grid.data()), 0, static_cast<int>(grid.size()), grid.data());
    }
    cellEditedSinceIdle_ = false;
    while (patternSender.take(value)) {
        // A pattern selected by MIDI: the bank follows it, and the pattern
        // keys and octave switches take it without an edit, before the editor
        // shows the record.
        const int32_t shown =
            PatternSequencer::wrapPattern(readInt32LE(value.data() + sender::kHeaderSize));
        sequencer().octaveBank = shown / 12;
        mirrorPatternKeys(shown);
        sendControlMessage(readInt32LE(value.data()), 0, static_cast<int>(value.size()),
                           value.data());
    }
    if (patternToShow_ >= 0) {
        value = makeValueRecord(kPatternTag, patternToShow_);
        patternToShow_ = -1;
        sendControlMessage(kPatternTag, 0, static_cast<int>(value.size()), value.data());
    }
    sendFeedback();
}

bool Corvane::editorMessageCallback(int messageTag, int dataSize, const void* data) {
    if (takeMidiLearnCommand(messageTag, dataSize, data)) return true;
    const auto command = editor_command::decode(dataSize, data);
    if (!command || !PatternSequencer::validPattern(command->pattern)) return false;
    PatternSequencer& seq = sequencer();
    const int current = PatternSequencer::wrapPattern(seq.currentPattern);
    commandNote_ = {messageTag, *command};
    switch (messageTag) {
    case editor_command::kClearPattern:
        seq.clearPattern(command->pattern);
        if (command->pattern == current) postGridFromEditorThread();
        return true;
    case editor_command::kRandomizePattern:
        seq.randomizePattern(command->pattern);
        if (command->pattern == current) postGridFromEditorThread();
        return true;
    case editor_command::kCopyPattern:
        if (!PatternSequencer::validPattern(command->target)) {
            commandNote_ = {};
            return false;
        }
        seq.copyPattern(command->pattern, command->target);
        if (command->target == current) postGridFromEditorThread();
        return true;
    default:
        commandNote_ = {};
        return false;
    }
}

std::string Corvane::stateFormat() const {
    return CorvaneState::kFormat;
}

int Corvane::stateVersion() const {
    return CorvaneState::kVersion;
}

std::string Corvane::saveState() const {
    CorvaneState state = CorvaneState::capture(*this, sequencer(), sequencer().syncMode);
    if (midiLearnInState_) {
        state.controllers.emplace();
        for (int cc = 0; cc < MidiLearn::kControllers; ++cc)
            if (const int index = midiLearn_.parameterFor(cc); index != MidiLearn::kNone)
                state.controllers->push_back({cc, index});
    }
    return state.text(*this);
}

bool Corvane::loadState(std::string_view text, std::string& reason) {
    const auto state = CorvaneState::parse(*this, text, reason);
    if (!state) return false;
    applyState(*state);
    if (midiLearnInState_) {
        // The song's pairings replace the ones before; a song without any has none.
        midiLearn_.clear();
        for (const CorvaneState::Controller& c :
             state->controllers.value_or(std::vector<CorvaneState::Controller>{}))
            midiLearn_.assign(c.cc, c.parameter);
    }
    return true;
}

void Corvane::applyState(const CorvaneState& state) {
    PatternSequencer& seq = sequencer();
    for (int p = 0; p < PatternSequencer::kPatterns; ++p) {
        for (size_t s = 0; s < Pattern::kSteps; ++s) {
            const CorvaneState::StepValues& v = state.patterns[static_cast<size_t>(p)][s];
            Step& step = seq.pattern(p).steps[s];
            step.key = v.key;
            step.octave = v.octave;
            step.accent = v.accent;
            step.slide = v.slide;
            step.gate = v.gate;
        }
    }
    seq.octaveBank = state.octaveBank;
    seq.currentPattern = state.currentPattern;

    // The settings as edits, in index order; the mode switches take their
    // saved values without acting, and the saved mode's own switch then
    // selects it as a click would.
    const int chosen = param::modeSwitch(state.syncMode);
    for (int i = 0; i < paramCount(); ++i) {
        if (!parameterRole(i).stored) continue;
        const double v = state.parameters[static_cast<size_t>(i)];
        if (i >= param::kStop && i <= param::kMidiPlay)
            param(i)->set(param(i)->constrain(v));
        else
            setParameterFromState(i, v);
    }
    setParameterFromUser(chosen, 1.0);

    mirrorSelectionInParameters();
    postGridFromEditorThread();
    patternToShow_ = state.currentPattern;
}

void Corvane::editorOpenCallback() {
    mirrorPatternKeys(PatternSequencer::wrapPattern(sequencer().currentPattern));
    showFeedbackAnew();
}

void Corvane::mirrorSelectionInParameters() {
    // The grid cells, pattern keys and octave switches show the current
    // pattern; they take its values without an edit, as the editor's controls do.
    const GridCells cells = sequencer().patternToGrid();
    for (int c = 0; c < grid::kCells; ++c)
        param(param::kGridCell0 + c)->set(cells[static_cast<size_t>(c)] ? 1.0 : 0.0);
    mirrorPatternKeys(PatternSequencer::wrapPattern(sequencer().currentPattern));
}

void Corvane::mirrorPatternKeys(int32_t current) {
    for (int k = 0; k < param::kPatternButtons; ++k)
        param(param::kPatternButton0 + k)->set(current % 12 == k ? 1.0 : 0.0);
    param(param::kLowerBank)->set(current < 12 ? 1.0 : 0.0);
    param(param::kUpperBank)->set(current >= 12 ? 1.0 : 0.0);
}

CorvaneState::PatternValues Corvane::patternValues(int p) const {
    CorvaneState::PatternValues values{};
    const Pattern& pattern = sequencer().pattern(PatternSequencer::wrapPattern(p));
    for (size_t s = 0; s < Pattern::kSteps; ++s) {
        const Step& step = pattern.steps[s];
        values[s] = {step.key, step.octave, step.accent, step.slide, step.gate};
    }
    return values;
}

void Corvane::restorePattern(int p, const CorvaneState::PatternValues& steps) {
    PatternSequencer& seq = sequencer();
    const int32_t shown = PatternSequencer::wrapPattern(p);
    Pattern& pattern = seq.pattern(shown);
    for (size_t s = 0; s < Pattern::kSteps; ++s) {
        const CorvaneState::StepValues& v = steps[s];
        Step& step = pattern.steps[s];
        step.key = v.key;
        step.octave = v.octave;
        step.accent = v.accent;
        step.slide = v.slide;
        step.gate = v.gate;
    }
    // Shown as a pattern key would select it, so the keys, the octave
    // switches and the grid all follow.
    seq.octaveBank = shown / 12;
    seq.currentPattern = shown;
    mirrorSelectionInParameters();
    postGridFromEditorThread();
    patternToShow_ = shown;
}

Corvane::CommandNote Corvane::takeCommandNote() {
    return std::exchange(commandNote_, CommandNote{});
}
