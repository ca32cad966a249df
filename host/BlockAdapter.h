#pragma once

#include "ArrivalClock.h"
#include "AudioBackend.h"
#include "HostDriver.h"
#include "MidiClockFollower.h"
#include "TransportFollower.h"

class CallbackTimer;
class IPlugAPP;
class MidiInputQueue;
class TransportSource;

// Told on the audio thread about every block the adapter has rendered, right
// after it (before the next block's MIDI and host time are handed over).
class BlockObserver {
public:
    virtual ~BlockObserver() = default;
    // A new stream starts (stream closed).
    virtual void streamReset() = 0;
    // Audio thread: a block has just been rendered.
    virtual void blockRendered() = 0;
};

// The device side of the host driver: feeds the plug-in in blocks of exactly
// kBlockSize frames whatever buffer size the device asks for (frames of a block
// that the device did not take yet wait for its next callback, so no frame is
// dropped or repeated), handing it the pending MIDI just before each block.
//
// With a transport (JACK's), each block also gets the host time at its first
// frame: the transport is read once per device callback, and a block starting
// n frames into the callback gets that reading moved on by n frames. A block
// left over from the previous callback keeps the time it was rendered with,
// so with device buffers that are not a multiple of kBlockSize a locate or a
// new tempo reaches the instrument up to kBlockSize - 1 frames late.
//
// MIDI clock in the first MIDI input (clock, Start, Continue, Stop, Song
// Position Pointer) is taken by a MidiClockFollower instead of the plug-in,
// and while it has the say (a message within its timeout) its host time goes
// to the plug-in in place of the transport's. A message is placed on the frame
// where it arrived, one device callback later: a message stamped t is due at
// the callback frame frameCount - (now - t) * rate, where now is read at the
// callback's start; it goes no earlier than the first block not yet rendered.
class BlockAdapter final : public AudioRenderer {
public:
    static constexpr int kBlockSize = HostDriver::kBlockFrames;
    static constexpr int kChannels = HostDriver::kChannels;

    BlockAdapter(IPlugAPP& plugin, MidiInputQueue& midi) : driver_(plugin), midi_(midi) {}

    // Before a stream starts (stream closed): the plug-in's rate and reset,
    // and no frames left from an earlier stream.
    void prepare(double sampleRate);

    // A second source of MIDI (the computer keyboard), drained after the
    // first before each block (null: none). Call with the stream closed.
    void setSecondInput(MidiInputQueue* keys) { keys_ = keys; }

    // Times every render call from now on (null: none). Call with the stream closed.
    void setTimer(CallbackTimer* timer) { timer_ = timer; }

    // The transport whose time the plug-in gets before every block (null:
    // none, the plug-in's host time stays as it is). Call with the stream closed.
    void setTransport(TransportSource* transport);
    // The plug-in parameter whose value is the tempo when the transport gives
    // frames only (-1: 120 bpm). Call with the stream closed.
    void setTempoParameter(int index) { tempoParameter_ = index; }

    // The clock messages are stamped with (tests script it). Call with the
    // stream closed.
    using ArrivalClock = int64_t (*)();
    void setArrivalClock(ArrivalClock now) { now_ = now; }

    // Told after every block (null: none). Call with the stream closed.
    void setBlockObserver(BlockObserver* observer) { observer_ = observer; }

    void render(float* interleaved, int frameCount, int channelCount) override;

private:
    void renderFrames(float* interleaved, int frameCount, int channelCount);
    HostTimeInfo readTransport(int frameCount);
    double fallbackTempo();

    HostDriver driver_;
    MidiInputQueue& midi_;
    MidiInputQueue* keys_ = nullptr;
    CallbackTimer* timer_ = nullptr;
    TransportSource* transport_ = nullptr;
    int tempoParameter_ = -1;
    TransportFollower follower_;
    MidiClockFollower clock_;
    ArrivalClock now_ = &steadyNanoseconds;
    int64_t streamFrame_ = 0;    // frames the device took since the stream started
    bool clockTimed_ = false;    // the last block's host time came from the MIDI clock
    int64_t lastCallFrames_ = 0; // the length of the device callback before this one
    BlockObserver* observer_ = nullptr;
    bool blockUnreported_ = false; // a block was rendered the observer has not been told of
};
