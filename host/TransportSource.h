#pragma once

#include <cstdint>

// Where another program's transport stands at the first frame of the current
// audio cycle, as a transport such as JACK's reports it: rolling or stopped,
// the frame, and bar/beat/tick with the tempo and signature when a timebase
// master supplies them.
struct TransportReading {
    bool rolling = false;
    int64_t frame = 0;   // transport frames from the song's start
    bool hasBbt = false; // the fields below are set by a timebase master
    int32_t bar = 1;     // counted from 1
    int32_t beat = 1;    // within the bar, counted from 1
    int32_t tick = 0;    // within the beat, 0 .. ticksPerBeat - 1
    double ticksPerBeat = 1920.0;
    double beatsPerBar = 4.0;
    double beatType = 4.0;         // the signature's lower number: the note a beat is
    double beatsPerMinute = 120.0; // beats of beatType per minute
    bool hasTickFraction = false;  // the master gives the tick to a fraction:
    double tickFraction = 0.0;     //   the part of a tick past `tick`, 0 .. 1
    int64_t bbtOffset = 0; // bar/beat/tick stand for this many frames before the cycle's start
};

// A transport the standalone can play along with in "Host Sync".
//
// Threads: read() runs on the audio thread at the start of every device
// callback; it must be real-time safe (no lock, no allocation, no waiting).
class TransportSource {
public:
    virtual ~TransportSource() = default;
    // False when there is no transport to read (then Host Sync stands).
    virtual bool read(TransportReading& reading) = 0;
};
