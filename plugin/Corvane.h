#pragma once

#include <functional>

#include "CorvaneState.h"
#include "EditorCommands.h"
#include "EditorTags.h"
#include "HostAlignment.h"
#include "IPlugAPP.h"
#include "InstrumentGestures.h"
#include "LatestValues.h"
#include "MidiLearn.h"
#include "MidiQueue.h"
#include "OutputPeak.h"
#include "PatternChain.h"
#include "SenderChannel.h"
#include "SenderRecord.h"
#include "StepLog.h"
#include "SynthVoice.h"

// The instrument: a monophonic bass voice with a 16-step pattern sequencer.
//
// Threads: blockCallback and midiCallback on the audio thread; paramChangeCallback,
// idleCallback and resetCallback on the user-interface thread (see IPlugAPP.h
// for the plug-in formats). Pattern edits, modes, tempo and loop size are
// relaxed atomic words; sound settings travel through a latest-value mailbox
// the audio thread empties at block start; table B is
// regenerated on the editing thread and published to the audio thread.
class Corvane final : public IPlugAPP {
public:
    // Editor tags the audio side's records are addressed to.
    static constexpr int kGridTag = tag::kGridRecord;
    static constexpr int kStepTag = tag::kStepRecord;
    static constexpr int kPatternTag = tag::kPatternRecord;
    static constexpr int kPatternContentTag = tag::kPatternContent;
    static constexpr int kOutputMeterTag = tag::kOutputMeter;
    static constexpr int kMidiLearnTag = tag::kMidiLearn;

    Corvane();

    // Back to a newly constructed instrument (parameters at their defaults,
    // patterns cleared, voice silent, nothing waiting in the queues and
    // channels, rate and host time as constructed), keeping the editor and
    // host attached and the voice's tables built: a fuzzer starts every input
    // from here. Editing thread, while no audio runs.
    void restart();

    void blockCallback(double** inputs, double** outputs, int frameCount) override;
    void midiCallback(const MidiMessage& message) override;
    void resetCallback() override;
    void paramChangeCallback(int index) override;
    void idleCallback() override;
    // The pattern keys and octave switches take the current pattern's values
    // (without an edit), so a new editor lights it at once; its grid is
    // posted and follows with the next idle call.
    void editorOpenCallback() override;
    // The editor's pattern commands (EditorCommands.h): clear, randomise or
    // copy a pattern; the grid is posted when the pattern shown changed.
    bool editorMessageCallback(int messageTag, int dataSize, const void* data) override;

    // The whole state: parameters, the 24 patterns and the selection. Loading
    // applies it as the user's own edits would, without waiting for the audio
    // thread, and shows it in the editor at the next idle call.
    std::string saveState() const override;
    bool loadState(std::string_view text, std::string& reason) override;
    std::string stateFormat() const override;
    int stateVersion() const override;

    // A note for the voice and the sequencer under the given sync mode (audio
    // thread): in "Key Sync", "Host Sync" and "Internal Sync" a key starts the
    // pattern from step 0 with itself as transpose base and its release stops
    // it; otherwise the voice plays it as a keyboard key. A pending request to
    // forget held keys (from a mode switch) is served first.
    void handleNote(int key, int velocity, SyncMode mode);
    // A host's reset (audio thread): MIDI still waiting is dropped and every
    // note ends, as with All Notes Off.
    void releaseNotesFromHost();
    // MIDI messages dropped because more arrived in one block than the queue
    // holds (any thread).
    uint64_t droppedMidiMessages() const { return midiQueue_.dropped(); }
    // When the clock played its latest steps (see StepLog).
    const StepLog& stepLog() const { return stepLog_; }

    // --- for an edit history (user-interface thread) ---
    // The steps of pattern p (0..23) as they are now.
    CorvaneState::PatternValues patternValues(int p) const;
    // Gives pattern p these steps and shows it: it becomes the current
    // pattern, and the editor shows its grid and lights its key.
    void restorePattern(int p, const CorvaneState::PatternValues& steps);
    // The pattern command (editor_command::kClearPattern ...) run last, from
    // the pattern keys' menu or the clear and randomise buttons; taken once.
    struct CommandNote {
        int kind = 0; // 0: none
        editor_command::PatternCommand command;
    };
    CommandNote takeCommandNote();

    SynthVoice& voice() { return voice_; }
    const SynthVoice& voice() const { return voice_; }
    PatternSequencer& sequencer() { return sequencer_; }
    const PatternSequencer& sequencer() const { return sequencer_; }
    PatternChain& chain() { return chain_; }
    HostAlignment& hostAlignment() { return host_; }
    const MidiQueue& midiQueue() const { return midiQueue_; }

    // --- MIDI learn (user-interface thread; see MidiLearn.h) ---
    MidiLearn& midiLearn() { return midiLearn_; }
    const MidiLearn& midiLearn() const { return midiLearn_; }
    // Whether the state text carries the pairings: a plug-in keeps them with
    // the song; the standalone keeps them in its settings and leaves songs
    // without them (on, as constructed).
    void setMidiLearnInState(bool inState) { midiLearnInState_ = inState; }
    bool midiLearnInState() const { return midiLearnInState_; }
    // The parameters the instrument changed by itself (learnt controllers'
    // moves), as gestures for the hosts and the edit history.
    InstrumentGestures& instrumentGestures() { return instrumentGestures_; }
    const InstrumentGestures& instrumentGestures() const { return instrumentGestures_; }
    // The clock that times the gestures' rest: the steady clock, or a front
    // end's own where that clock cannot be read (the web edition's audio
    // worklet, which counts its audio time instead).
    using GestureClock = std::function<InstrumentGestures::Clock::time_point()>;
    void setGestureClock(GestureClock now) { gestureClock_ = std::move(now); }

    // Channels to the editor (audio thread and parameter dispatch post, idle drains).
    SenderChannel<sender::kValueRecordSize> stepSender;
    SenderChannel<sender::kGridRecordSize> gridSender;
    SenderChannel<sender::kValueRecordSize> patternSender;

    // Posts the current pattern's grid for the editor (user-interface thread):
    // for an editor that learns the grid only from records and opened after
    // the last one.
    void postGridFromEditorThread();

private:
    void releaseNotesAfterModeSwitch();
    void postGridFromAudioThread();
    void applyModeSwitch(int index);
    void takeMidi(const MidiMessage& message, SyncMode mode);
    // All Notes Off, All Sound Off, a host's reset: held keys are forgotten
    // and the sounding note ends; in "Key Sync" the pattern stops.
    void releaseAllNotes(SyncMode mode);
    // "Host Sync": takes a host report at a frame of the block, for `frames`
    // frames; returns whether the host's transport plays there.
    bool beginHostSegment(const HostTimeInfo& info, int frames);
    // "Host Sync" with the transport stopped: one output frame.
    double renderStoppedHostFrame();
    void applyState(const struct CorvaneState& state);
    void mirrorSelectionInParameters();
    // The pattern keys and octave switches light pattern `current` (0..23).
    void mirrorPatternKeys(int32_t current);
    // CorvaneFeedback.cpp: the records for the pattern keys' marks, the level
    // meter and MIDI learn, sent by the idle call; learnt controllers applied
    // and their gestures closed after a rest.
    void sendFeedback();
    void showFeedbackAnew();
    void applyControllerMove(int index, int value);
    bool takeMidiLearnCommand(int messageTag, int dataSize, const void* data);

    PatternSequencer sequencer_;
    SynthVoice voice_;
    PatternChain chain_;
    HostAlignment host_;
    MidiQueue midiQueue_;
    // Sound settings from the editing thread, applied by the audio thread
    // between samples: the voice setters change values that renderSample
    // reads together, so they must not overlap it.
    static constexpr std::size_t kVoiceSettings =
        static_cast<std::size_t>(VoiceSetting::Volume) + 1;
    LatestValues<kVoiceSettings> pendingSettings_;
    void postVoiceSetting(VoiceSetting setting, double value) {
        pendingSettings_.post(static_cast<std::size_t>(setting), value);
    }
    void applyPendingSettings();
    // A pattern number for the editor's pattern keys, delivered by the next idle
    // call (user-interface thread only; -1: none). The pattern channel has the
    // audio thread as its one producer, so the editor side does not post there.
    int32_t patternToShow_ = -1;
    // Audio thread: frames rendered since the stream started, the steps' log,
    // and the fade-out after the host's transport stopped.
    static constexpr double kStopFadeSeconds = 0.005;
    int64_t streamFrame_ = 0;
    StepLog stepLog_;
    bool hostStopped_ = false;
    bool hostModeLastBlock_ = false;
    double stopFadeLength_ = 1.0;
    double stopFadeLeft_ = 0.0;
    CommandNote commandNote_; // user-interface thread only
    // The output's peak for the meter (audio thread raises, idle call takes).
    OutputPeak outputPeak_;
    MidiLearn midiLearn_;
    InstrumentGestures instrumentGestures_;
    GestureClock gestureClock_ = [] { return InstrumentGestures::Clock::now(); };
    bool midiLearnInState_ = true;
    // What the editor was last sent (user-interface thread): the patterns
    // holding notes and the pairings' change count. An editor starts with no
    // marks and no pairings, so nothing is sent until they differ from that;
    // editorOpenCallback has everything sent anew.
    int32_t contentShown_ = 0;
    uint32_t learnShown_ = 0;
    // A grid cell was edited since the last idle call (user-interface thread only).
    bool cellEditedSinceIdle_ = false;
};
