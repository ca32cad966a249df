#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Corvane.h"
#include "EditHistory.h"
#include "EditorRecordQueue.h"
#include "HostDriver.h"

// The instrument as the web page's AudioWorklet plays it. An AudioWorklet has
// one thread: the browser calls its process() for every 128-frame quantum
// and delivers the page's messages between quanta. So the instrument's
// editing work (edits, commands, state, undo, its idle call) runs there too,
// between quanta, in the order a host with two threads would run it: the
// same HostDriver rules (start-up reset, 64-frame blocks, the idle call every
// 20 ms of audio) as corvane-render, so both play the same samples.
//
// Records the instrument sends to its editor wait in a queue the worklet
// empties after each quantum and posts to the page's editor.
//
// Threads: everything on the worklet's thread (or a test's).
class WebInstrument {
public:
    static constexpr int kMaxQuantum = 1024;

    // A MIDI message or a parameter edit due at a frame of the stream.
    struct TimedEvent {
        int64_t frame = 0;
        bool isMidi = true;
        uint8_t bytes[3] = {0, 0, 0};
        int index = -1;
        double value = 0.0;
    };

    explicit WebInstrument(double sampleRate);

    Corvane& plugin() { return plugin_; }

    // Events due at later frames (ascending frames; a scene or a test plays
    // them at their frames, as corvane-render does with an event file).
    void schedule(const TimedEvent& event);
    // A MIDI message from the page: taken at the next block, like a device's.
    void takeMidi(uint8_t status, uint8_t data1, uint8_t data2);
    // Renders `frames` (at most kMaxQuantum) into left and right.
    void render(float* left, float* right, int frames);

    // The editor's edits and commands, the gestures that make undo steps.
    void edit(int index, double value) { plugin_.setParameterFromUser(index, value); }
    bool command(int tag, int size, const void* data) { return plugin_.editorMessageCallback(tag, size, data); }
    void gesture(bool begins);
    bool undo() { return history_.undo(); }
    bool redo() { return history_.redo(); }
    const EditHistory& history() const { return history_; }

    // The editor opened: the values of every parameter, after editorOpenCallback.
    std::vector<double> valuesForEditor();
    bool takeRecord(EditorRecordQueue::Record& out) { return records_.take(out); }

    std::string saveState() const { return plugin_.saveState(); }
    // A whole state put in at once (Open, a link): one undo step of that
    // name. Without a name (the session restored as the page opens) the
    // history starts empty, as after a start with that song.
    bool loadState(const std::string& text, const std::string& name, std::string& reason);

private:
    void beforeBlock();

    Corvane plugin_;
    HostDriver driver_{plugin_};
    EditorRecordQueue records_;
    EditHistory history_{plugin_};
    std::vector<TimedEvent> scheduled_; // reserved at construction; taken from next_
    std::size_t next_ = 0;
    std::array<MidiMessage, 64> midi_{};
    int midiCount_ = 0;
    std::array<float, 2 * kMaxQuantum> interleaved_{};
    int64_t framesPlayed_ = 0; // first frame of the block being prepared
    bool firstBlock_ = true;
};
