#pragma once

#include "HostTimeInfo.h"
#include "TransportSource.h"

// Turns the readings of a transport (one per audio cycle) into the host time
// the instrument follows in "Host Sync".
//
// With bar/beat/tick from a timebase master the musical position comes from
// them; the tempo is the master's and the signature its bar. A master's tick
// is a whole number (1920 to a beat is common: 12.5 frames at 120 bpm and
// 48 kHz), and it is the tick the frame lies in, so the true position lies
// somewhere in the tick after the reported one. Each cycle narrows that down:
// the interval a cycle allows, moved on by the frames to the next cycle at the
// tempo, must also contain the next one's, so the intersection of the
// intervals pins the position to well within a frame after a few cycles.
// A reading the interval cannot hold (a locate, a new tempo or signature)
// starts afresh from its own tick.
//
// Without bar/beat/tick the position is the transport's frame at the "Tempo"
// the caller passes (a bar of four beats), as for a plug-in host that sends
// only frames.
//
// Threads: audio thread only; no allocation.
class TransportFollower {
public:
    HostTimeInfo follow(const TransportReading& reading, double sampleRate, double fallbackTempo);
    // A new stream: nothing learnt so far holds.
    void reset() { known_ = false; }

private:
    // Quarter notes the arithmetic of frames and beats may be off by.
    static constexpr double kRounding = 1e-9;

    // Quarter notes from the song's start, and the bar's start, the master's
    // reading stands for (its tick's start).
    static double quarterPosition(const TransportReading& r, double& barStart);
    static double quarterTempo(const TransportReading& r) {
        return r.beatsPerMinute * 4.0 / r.beatType;
    }
    bool sameSegment(const TransportReading& r) const;

    bool known_ = false;
    TransportReading last_;
    double low_ = 0.0; // quarter notes: where the transport can be at last_.frame
    double high_ = 0.0;
};
