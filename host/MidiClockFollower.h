#pragma once

#include <array>
#include <cstdint>

#include "HostTimeInfo.h"
#include "MidiMessage.h"

class IPlugAPP;

// Turns MIDI clock from another instrument or sequencer into the host time
// the instrument follows in "Host Sync": 24 clocks to a quarter note, Start
// (from the song's start), Continue (from where the song stands), Stop, and
// Song Position Pointer (in sixteenths, taken while stopped).
//
// The position comes from the count of clocks: each clock stands exactly on
// its 24th of a quarter note at the frame it arrived on, so the sequencer's
// steps fall on the frames of every 6th clock, the sender's sixteenths.
// Between two clocks the position runs on at the tempo, but stops
// kHoldFrames short of the next clock's place until that clock arrives: a
// late clock (a slower tempo, jitter, a Stop on its way) never has its step
// played before it, and a step plays on its clock's frame, not earlier.
//
// The tempo comes from the spacing of the last kWindow + 1 clocks (one
// quarter note): the mean of 24 intervals. A sender's jitter (a USB MIDI
// interface's 1 ms frames) scatters single intervals by several per cent at
// 120 bpm, the mean over a beat by a twelfth of that, and a new tempo is
// fully taken within one beat. The tempo only runs the position between
// clocks, so its smoothing never moves a step off its clock.
//
// A clock that stops coming (a cable pulled, the sender quit) leaves the
// follower in charge for kTimeoutSeconds after the last message, then it
// stops and hands the host time back (to JACK transport, if any).
//
// MIDI clock counts no frames: the frame position it reports while rolling is
// the frames since the run's first clock (after Start or Continue), which is
// what a step trace measures against.
//
// Threads: audio thread only; no allocation.
class MidiClockFollower {
public:
    static constexpr int kWindow = 24;
    static constexpr double kTimeoutSeconds = 0.5;
    // More than a block of the instrument: the sequencer looks no further
    // ahead than a block for its next line.
    static constexpr double kHoldFrames = 65.0;
    static constexpr int kPendingCapacity = 64;

    // The messages the follower takes (the rest go to the instrument).
    static bool takes(uint8_t status) {
        return status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC ||
               status == 0xF2;
    }

    // A new stream at sampleRate: nothing heard so far holds.
    void prepare(double sampleRate);

    // A message taken (see takes()) on the stream frame it arrived on. A
    // frame before the previous message's is taken as that one's.
    void receive(const MidiMessage& message, int64_t frame);

    // Hands the instrument the host time for the block of `frames` frames
    // from stream frame `start`: the report at its first frame and one where
    // each message within it takes effect. False (and nothing handed over)
    // when the clock has nothing to say: no message within the timeout.
    bool timeBlock(int64_t start, int frames, double fallbackTempo, IPlugAPP& plugin);

    // The host time at `frame`, the messages up to it taken.
    HostTimeInfo timeAt(int64_t frame, double fallbackTempo);

    bool rolling() const { return state_ == State::Rolling; }

private:
    enum class State { Stopped, Armed, Rolling }; // Armed: Start or Continue, waiting for a clock
    struct Pending {
        MidiMessage message;
        int64_t frame = 0;
    };

    void apply(const Pending& event);
    void applyDue(int64_t frame); // the pending messages up to `frame`
    void checkTimeout(int64_t frame);
    double clockFrames(double fallbackTempo) const; // frames per clock
    HostTimeInfo infoAt(int64_t frame, double fallbackTempo) const;

    double sampleRate_ = 48000.0;
    State state_ = State::Stopped;
    int64_t next_ = 0;         // the clocks from the song's start the next clock stands on
    int64_t lastClockPos_ = 0; // ... and the last one stood on
    int64_t lastClockFrame_ = 0;
    int64_t runStartFrame_ = 0; // the first clock's after Start or Continue
    bool heard_ = false;        // a message arrived since the last timeout
    int64_t lastMessageFrame_ = 0;
    std::array<int64_t, kWindow + 1> clockFrames_{}; // the latest clocks' frames, a ring
    int clockCount_ = 0;                             // how many of them hold a frame
    int clockNewest_ = 0;
    std::array<Pending, kPendingCapacity> pending_{};
    int pendingHead_ = 0;
    int pendingCount_ = 0;
    int64_t lastFrame_ = 0; // the latest message's frame, for keeping them in order
};
